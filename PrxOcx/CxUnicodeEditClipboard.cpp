// The clipboard operations of CxUnicodeEdit: five formats written by a copy,
// the richest of three read by a paste.
#include <algorithm>
#include <string>
#include <vector>

#include "CClipboardData.h"
#include "CNotifier.h"
#include "CodePage.h"
#include "Clipboard.h"
#include "CxUnicodeEdit.h"
#include "NormalizeEditText.h"
#include "TaggedTextToHtml.h"

namespace {

// The tagged text itself, stored as UTF-16 with a zero unit; a paste prefers it to every other
// format.
const char kPrivateFormat[] = "xUnicodeEdit Format";
const char kDwHtFormat[] = "DwHt";
const char kHtmlFormat[] = "HTML Format";

// The UTF-16 little-endian bytes of a text with its zero unit.
std::vector<BYTE> Utf16Bytes(const CxWString& text)
{
    const int n = text.GetLength();
    // Two bytes per unit plus two zero bytes for the terminator: a 3-unit text gives 8 bytes, the
    // last two left zero.
    std::vector<BYTE> bytes(2 * size_t(n) + 2, 0);
    for (int i = 0; i < n; ++i) {
        // Low byte first, so the order is little-endian on any host.
        bytes[2 * size_t(i)] = BYTE(text[i] & 0xFF);
        bytes[2 * size_t(i) + 1] = BYTE(text[i] >> 8);
    }
    return bytes;
}

// Reads a format's data within its size: UTF-16 up to the first zero unit,
// an odd last byte dropped. The number of bytes read, 0 when there is none.
DWORD ReadUtf16(const CClipboardData& clip, UINT format, CxWString& text)
{
    const long long size = clip.GetSize(format);
    // Empty or oversized data counts as nothing read; the bound keeps the later DWORD and int
    // conversions of the size positive.
    if (size <= 0 || size > 0x7FFFFFFE) return 0;
    std::vector<BYTE> data(size_t(size), 0);
    DWORD length = DWORD(size);
    // Read may shorten length, and only the bytes it reports are decoded.
    if (!clip.Read(format, data.data(), &length) || length == 0) return 0;
    std::u16string units;
    units.reserve(length / 2);
    for (DWORD i = 0; i + 1 < length; i += 2) {
        const WCHAR c = WCHAR(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        units += c;
    }
    text.SetN(units.data(), static_cast<int>(units.size()));
    // Returns the bytes read, not the units kept, so a text cut short by a zero unit still reports
    // its full size.
    return length;
}

// The wait cursor for a scope.
struct WaitCursor {
    // The paired constructor and destructor keep the begin and end calls balanced on every return
    // from a paste.
    WaitCursor() { GetNotifier().BeginWaitCursor(); }
    ~WaitCursor() { GetNotifier().EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

int CxUnicodeEdit::CopyToClipboard()
{
    // The selection may run either way; lo is the first index and hi one past the last, so hi - 1
    // is the last. Anchor 7 and end 3 ask for indexes 3 to 6.
    const LONG lo = std::min(m_Anchor, m_SelEnd), hi = std::max(m_Anchor, m_SelEnd);
    CxWString tagged;
    GetTaggedText(tagged, lo, hi - 1);
    if (tagged.IsEmpty()) return 0;
    const WORD codePage = UserCodePage();
    const CxWString plain = tagged.StripTags();
    // The ANSI text and the DwHt HTML use the user's code page; the HTML Format conversion passes
    // 0 instead.
    const CString ansi = plain.ToMultiByte(codePage);
    const CString dwht = TaggedTextToHtml(tagged, false, codePage);
    const CString html = CClipboardData::FormatHtml(TaggedTextToHtml(tagged, false, 0));
    const std::vector<BYTE> privateBytes = Utf16Bytes(tagged);
    CClipboardData clip(this);
    clip.AddRegistered(kPrivateFormat, privateBytes.data(), DWORD(privateBytes.size()));
    clip.AddUnicodeText(plain);
    clip.AddText(ansi);
    // The +1 includes each string's terminating zero byte.
    clip.AddRegistered(kDwHtFormat, static_cast<const char*>(dwht), DWORD(dwht.GetLength()) + 1);
    clip.AddRegistered(kHtmlFormat, static_cast<const char*>(html), DWORD(html.GetLength()) + 1);
    clip.Write();
    // The count is of tagged units, tags included.
    return tagged.GetLength();
}

int CxUnicodeEdit::Cut()
{
    CopyToClipboard();
    // A read-only window still copies; only the deletion is refused.
    if (m_ReadOnly) return 0;
    const bool deleted = DeleteSelection();
    AfterEdit();
    return deleted ? 1 : 0;
}

int CxUnicodeEdit::PasteFromClipboard()
{
    WaitCursor wait;
    CClipboardData clip(this);
    CxWString text;
    const UINT privateFormat = RegisterClipboardFormat(kPrivateFormat);
    // Formats are tried richest first: tagged, Unicode, then ANSI; the first with a nonzero size
    // wins, and its text is normalized before insertion.
    if (clip.GetSize(privateFormat) > 0) {
        const DWORD read = ReadUtf16(clip, privateFormat, text);
        InsertTaggedText(NormalizeEditText(text), false);
        return int(read);
    }
    if (clip.GetSize(CF_UNICODETEXT) > 0) {
        const DWORD read = ReadUtf16(clip, CF_UNICODETEXT, text);
        InsertText(NormalizeEditText(text), false);
        return int(read);
    }
    const long long size = clip.GetSize(CF_TEXT);
    if (size > 0 && size <= 0x7FFFFFFE) {
        std::vector<char> data(size_t(size), 0);
        DWORD length = DWORD(size);
        if (!clip.Read(CF_TEXT, data.data(), &length)) return 0;
        int bytes = 0;
        while (DWORD(bytes) < length && data[size_t(bytes)] != 0) ++bytes;
        const UINT codePage = UserCodePage();
        // The first call sizes the UTF-16 result and the second fills it; zero bytes skip both and
        // insert an empty text.
        const int units = bytes ? MultiByteToWideChar(codePage, 0, data.data(), bytes, nullptr, 0) : 0;
        std::u16string wide(size_t(std::max(units, 0)), u'\0');
        if (units > 0) MultiByteToWideChar(codePage, 0, data.data(), bytes, wide.data(), units);
        text.SetN(wide.data(), static_cast<int>(wide.size()));
        InsertText(NormalizeEditText(text), false);
        return int(length);
    }
    return 0;
}
