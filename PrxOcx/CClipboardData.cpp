/*
 * Queues clipboard entries as parallel format, data and size vectors and writes them all in one
 * open-empty-close cycle. It reads back through the clipboard's size and data helpers, and it
 * builds the "HTML Format" text. Format names are registered on each call, so Add, Read and
 * GetSize by name resolve them the same way. The queued pointers are only borrowed, so their data
 * must outlive the call to Write.
 */
#include "CClipboardData.h"

#include <algorithm>
#include <cstring>

#include "Clipboard.h"

bool CClipboardData::AddRegistered(const char* formatName, const void* data, DWORD size)
{
    const UINT format = RegisterClipboardFormat(formatName);
    // A format of 0 means the name could not be registered, and nothing is queued.
    if (format == 0) return false;
    Add(format, data, size);
    return true;
}

void CClipboardData::Add(UINT format, const void* data, DWORD size)
{
    m_Formats.push_back(format);
    m_Data.push_back(data);
    m_Sizes.push_back(size);
}

void CClipboardData::AddText(const CString& text)
{
    // The size counts the terminating zero byte, so "abc" is queued as 4 bytes.
    Add(CF_TEXT, static_cast<const char*>(text), DWORD(text.GetLength()) + 1);
}

void CClipboardData::AddUnicodeText(const CxWString& text)
{
    // Two bytes per UTF-16 unit plus a zero unit, so "abc" is queued as 8 bytes.
    Add(CF_UNICODETEXT, text.GetString(), 2 * DWORD(text.GetLength()) + 2);
}

bool CClipboardData::Write()
{
    if (!OpenClipboard(m_pOwner)) return false;
    // The clipboard is closed again on this path so it is not left open. The queue is kept.
    if (!EmptyClipboard()) {
        CloseClipboard();
        return false;
    }
    // Entries go out in the order they were added, and the result of each SetClipboardData is not
    // checked.
    for (size_t i = 0; i < m_Formats.size(); ++i) SetClipboardData(m_Formats[i], m_Data[i], m_Sizes[i]);
    CloseClipboard();
    // The queue is cleared only after a successful write. The earlier failures return with the
    // entries still queued.
    m_Formats.clear();
    m_Data.clear();
    m_Sizes.clear();
    return true;
}

long long CClipboardData::GetSize(const char* formatName) const
{
    const UINT format = RegisterClipboardFormat(formatName);
    // -1 stands both for a name that cannot be registered and for missing data.
    return format == 0 ? -1 : GetSize(format);
}

long long CClipboardData::GetSize(UINT format) const
{
    return GetClipboardDataSize(format);
}

bool CClipboardData::Read(const char* formatName, void* buffer, DWORD* length) const
{
    const UINT format = RegisterClipboardFormat(formatName);
    if (format == 0) {
        if (length) *length = 0;
        return false;
    }
    return Read(format, buffer, length);
}

bool CClipboardData::Read(UINT format, void* buffer, DWORD* length) const
{
    // Without a length there is nowhere to report a count, so nothing is touched.
    if (!length) return false;
    std::vector<BYTE> data;
    if (!buffer || !GetClipboardData(format, data)) {
        *length = 0;
        return false;
    }
    // The copy is truncated to the caller's capacity. For example, 10 bytes of data with *length 4
    // copies 4 bytes and still returns true.
    const DWORD n = DWORD(std::min<size_t>(*length, data.size()));
    if (n) std::memcpy(buffer, data.data(), n);
    *length = n;
    return true;
}

CString CClipboardData::FormatHtml(const CString& fragment)
{
    const LONG length = fragment.GetLength();
    CString head;
    // The header is always 89 bytes because each offset is zero-padded to six digits. The prefix
    // up to "<!--StartFragment-->" ends at byte 242, which is why those two offsets are constants.
    // A 10-byte fragment gives EndFragment 000252.
    head.Format(
        "Version:0.9\r\nStartHTML:000089\r\nEndHTML:%06ld\r\nStartFragment:000242\r\nEndFragment:%06ld\r\n",
        length + 281, length + 242);
    CString text = head;
    text += "<html>\r\n<head>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
            "<title>HTML clipboard</title>\r\n</head>\r\n<body>\r\n<!--StartFragment-->";
    text += fragment;
    text += "<!--EndFragment-->\r\n</body>\r\n</html>\r\n";
    return text;
}
