// File held in memory: archives to and from byte buffers.
#pragma once

#include "Export.h"

#include <vector>

#include "CFile.h"

// A CFile whose bytes live in m_data. It cannot be opened by path, and its Close, Abort and Flush
// do nothing.
class VELMORA_EXPORT CMemFile : public CFile {
public:
    // A non-negative descriptor makes IsOpen() true from construction, without any open.
    CMemFile() { m_fd = kMemoryDescriptor; }
    explicit CMemFile(std::vector<BYTE> bytes) : m_data(std::move(bytes)) { m_fd = kMemoryDescriptor; }
    CMemFile(const void* bytes, size_t n)
        : m_data(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + n)
    {
        m_fd = kMemoryDescriptor;
    }
    // Resets the descriptor to -1 before the CFile destructor runs, so the base sees no open
    // descriptor.
    ~CMemFile() override { m_fd = -1; }

    BOOL Open(const char*, UINT, CFileException* error = nullptr) override;
    void Close() override {}
    void Abort() override {}
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return m_pos; }
    ULONGLONG GetLength() const override { return m_data.size(); }
    void SetLength(ULONGLONG length) override;
    void Flush() override {}

    // The bytes as written so far, with any SetLength change applied.
    const std::vector<BYTE>& GetData() const { return m_data; }

private:
    static constexpr int kMemoryDescriptor = 0x7FFFFFFF;
    std::vector<BYTE> m_data;
    size_t m_pos = 0;
};
