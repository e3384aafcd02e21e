// The formats of one copy or one paste: entries queued with their data
// (borrowed, not owned) and written to the clipboard together, and the
// readers of the clipboard's data.
#pragma once

#include <vector>

#include "CString.h"
#include "CxWString.h"
#include "Types.h"

class CClipboardData {
public:
    explicit CClipboardData(const void* owner) : m_pOwner(owner) {}

    // Registers the name and queues the entry; false when it cannot be registered.
    bool AddRegistered(const char* formatName, const void* data, DWORD size);
    void Add(UINT format, const void* data, DWORD size);
    // CF_TEXT with its zero byte.
    void AddText(const CString& text);
    // CF_UNICODETEXT with its zero unit.
    void AddUnicodeText(const CxWString& text);
    // Empties the clipboard and hands it every entry in order; false when it
    // cannot be opened or emptied. The queue is emptied.
    bool Write();

    // The size of the clipboard's data of a format, -1 when there is none.
    long long GetSize(const char* formatName) const;
    long long GetSize(UINT format) const;
    // Copies at most *length bytes of a format's data; *length becomes the
    // number copied. False with *length 0 when there is no such data.
    bool Read(const char* formatName, void* buffer, DWORD* length) const;
    bool Read(UINT format, void* buffer, DWORD* length) const;

    // The "HTML Format" text around a UTF-8 fragment (without its zero byte).
    static CString FormatHtml(const CString& fragment);

    int GetCount() const { return static_cast<int>(m_Formats.size()); }

private:
    const void* m_pOwner;
    std::vector<UINT> m_Formats;
    std::vector<const void*> m_Data;
    std::vector<DWORD> m_Sizes;
};
