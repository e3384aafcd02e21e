// A CFile stand-in whose length lies: it claims a size it does not hold, as a
// damaged medium or a hostile file system may. It reads what it holds and then
// gives 0, whatever the length says.
#pragma once

#include <cstring>
#include <vector>

#include "CFile.h"
#include "Types.h"

class LyingFile : public CFile {
public:
    static constexpr ULONGLONG kThreeGB = 3ull << 30;

    explicit LyingFile(std::vector<BYTE> held, ULONGLONG claimed = kThreeGB)
        : m_held(std::move(held)), m_claimed(claimed)
    {
    }

    UINT Read(void* buffer, UINT count) override
    {
        const ULONGLONG left = m_pos < m_held.size() ? m_held.size() - m_pos : 0;
        const UINT n = left < count ? static_cast<UINT>(left) : count;
        if (n) std::memcpy(buffer, m_held.data() + m_pos, n);
        m_pos += n;
        return n;
    }
    ULONGLONG Seek(LONGLONG offset, UINT from) override
    {
        const LONGLONG base = from == begin ? 0 : from == current ? LONGLONG(m_pos) : LONGLONG(m_claimed);
        m_pos = base + offset < 0 ? 0 : ULONGLONG(base + offset);
        return m_pos;
    }
    ULONGLONG GetPosition() const override { return m_pos; }
    ULONGLONG GetLength() const override { return m_claimed; }
    void Close() override {}
    void Abort() override {}

private:
    std::vector<BYTE> m_held;
    ULONGLONG m_claimed;
    ULONGLONG m_pos = 0;
};
