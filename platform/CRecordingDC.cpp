/*
 * Turns each overridden drawing call into a Call record through Log, which snapshots the colours,
 * background mode, character extra, font height and character set before the call goes on to CDC,
 * so state changes and measurements still take effect. The four blit and DIB calls only log and
 * report success. RealizeFont and MeasureText give CDC fixed metrics from CellHeight and
 * CharWidth, so text extents depend on the font height alone. Tests read the log with GetCalls and
 * empty it with ClearCalls.
 */
#include "CRecordingDC.h"

#include <cstring>
#include <utility>

CRecordingDC::CRecordingDC(int width, int height) : m_size{width, height} {}

// Copies, in log order, every record whose name equals the given one; an unknown name gives an
// empty vector.
std::vector<CRecordingDC::Call> CRecordingDC::GetCalls(const char* name) const
{
    std::vector<Call> found;
    for (const Call& c : m_calls)
        if (c.name == name) found.push_back(c);
    return found;
}

LONG CRecordingDC::CellHeight(LONG lfHeight)
{
    if (lfHeight == 0) return 16;
    // Out-of-range heights are clamped before the sign is dropped, so negation only meets values
    // within MAX_FONT_HEIGHT; -12 and 12 both give 12.
    if (lfHeight < -MAX_FONT_HEIGHT || lfHeight > MAX_FONT_HEIGHT) return MAX_FONT_HEIGHT;
    return lfHeight < 0 ? -lfHeight : lfHeight;
}

LONG CRecordingDC::CharWidth(LONG cellHeight, WCHAR c)
{
    bool fullWidth = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                     (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                     (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
    // Half width rounds up: a 12-high cell gives 6, a 13-high one 7. A character inside the listed
    // full-width ranges, such as U+4E00, takes the whole cell height.
    return fullWidth ? cellHeight : (cellHeight + 1) / 2;
}

void CRecordingDC::RealizeFont(const LOGFONT& lf, TEXTMETRIC& tm)
{
    // With lfHeight -20: height 20, descent 4, ascent 16, external leading 2, average width 10,
    // maximum width 20. Weight 0 reports FW_NORMAL.
    LONG h = CellHeight(lf.lfHeight);
    tm.tmHeight = h;
    tm.tmDescent = h / 5;
    tm.tmAscent = h - tm.tmDescent;
    tm.tmInternalLeading = 0;
    tm.tmExternalLeading = h / 10;
    tm.tmAveCharWidth = (h + 1) / 2;
    tm.tmMaxCharWidth = h;
    tm.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmPitchAndFamily = lf.lfPitchAndFamily;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
}

LONG CRecordingDC::MeasureText(const std::u16string& text)
{
    // Uses the metrics CDC realised for the selected font, so the widths follow its cell height.
    LONG h = CurrentMetrics().tmHeight;
    LONG width = 0;
    for (WCHAR c : text)
        if (c < 0xDC00 || c > 0xDFFF) width += CharWidth(h, c);  // a surrogate pair is one character
    return width;
}

// The returned reference points into m_calls and holds only until the next push_back, so callers
// fill its text fields before anything else logs.
CRecordingDC::Call& CRecordingDC::Log(const char* name, std::vector<LONG> args)
{
    Call c;
    c.name = name;
    c.args = std::move(args);
    c.textColor = GetTextColor();
    c.bkColor = GetBkColor();
    c.bkMode = GetBkMode();
    c.charExtra = GetTextCharacterExtra();
    c.fontHeight = SelectedLogFont().lfHeight;
    c.charSet = RealizedCharset(SelectedLogFont());
    m_calls.push_back(std::move(c));
    return m_calls.back();
}

CFont* CRecordingDC::SelectObject(CFont* font)
{
    CFont* previous = CDC::SelectObject(font);
    // Logged after the selection, so the record's font fields describe the new font. The argument
    // is its lfHeight, or 0 for a null or uncreated font.
    Log("SelectObject", {font && font->IsCreated() ? font->GetLogFontRef().lfHeight : 0});
    return previous;
}

BOOL CRecordingDC::GetTextMetrics(TEXTMETRIC* tm)
{
    Log("GetTextMetrics", {});
    return CDC::GetTextMetrics(tm);
}

int CRecordingDC::GetTextCharset()
{
    Log("GetTextCharset", {});
    return CDC::GetTextCharset();
}

BOOL CRecordingDC::GetTextExtentPoint32A(LPCSTR text, int count, SIZE* size)
{
    Call& c = Log("GetTextExtentPoint32A", {count});
    if (text) {
        // A negative count means the text runs to its terminator. bytes keeps the raw 8-bit text
        // beside the converted wide text.
        c.bytes.assign(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
        c.text = ToWide(text, count);
    }
    return CDC::GetTextExtentPoint32A(text, count, size);
}

BOOL CRecordingDC::GetTextExtentPoint32W(LPCWSTR text, int count, SIZE* size)
{
    Call& c = Log("GetTextExtentPoint32W", {count});
    if (text) c.text = count < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(count));
    return CDC::GetTextExtentPoint32W(text, count, size);
}

BOOL CRecordingDC::TextOutA(int x, int y, LPCSTR text, int count)
{
    Call& c = Log("TextOutA", {x, y, count});
    if (text) {
        c.bytes.assign(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
        c.text = ToWide(text, count);
    }
    return CDC::TextOutA(x, y, text, count);
}

BOOL CRecordingDC::TextOutW(int x, int y, LPCWSTR text, int count)
{
    Call& c = Log("TextOutW", {x, y, count});
    if (text) c.text = count < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(count));
    return CDC::TextOutW(x, y, text, count);
}

int CRecordingDC::SetTextCharacterExtra(int extra)
{
    Log("SetTextCharacterExtra", {extra});
    return CDC::SetTextCharacterExtra(extra);
}

int CRecordingDC::SetBkMode(int mode)
{
    Log("SetBkMode", {mode});
    return CDC::SetBkMode(mode);
}

COLORREF CRecordingDC::SetBkColor(COLORREF color)
{
    Log("SetBkColor", {static_cast<LONG>(color)});
    return CDC::SetBkColor(color);
}

COLORREF CRecordingDC::SetTextColor(COLORREF color)
{
    Log("SetTextColor", {static_cast<LONG>(color)});
    return CDC::SetTextColor(color);
}

BOOL CRecordingDC::FillRect(const RECT* rect, COLORREF color)
{
    // A null rectangle is logged with no arguments and still handed to CDC.
    if (rect)
        Log("FillRect", {rect->left, rect->top, rect->right, rect->bottom, static_cast<LONG>(color)});
    else
        Log("FillRect", {});
    return CDC::FillRect(rect, color);
}

BOOL CRecordingDC::LPtoDP(POINT* points, int count)
{
    Log("LPtoDP", {count});
    return CDC::LPtoDP(points, count);
}

BOOL CRecordingDC::LPtoDP(SIZE* size)
{
    // As with FillRect, a null size logs an empty argument list.
    Log("LPtoDP", size ? std::vector<LONG>{size->cx, size->cy} : std::vector<LONG>{});
    return CDC::LPtoDP(size);
}

BOOL CRecordingDC::DPtoLP(POINT* points, int count)
{
    Log("DPtoLP", {count});
    return CDC::DPtoLP(points, count);
}

int CRecordingDC::GetDeviceCaps(int index)
{
    Log("GetDeviceCaps", {index});
    return CDC::GetDeviceCaps(index);
}

BOOL CRecordingDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    // Not forwarded: the source is logged as 1 or 0, and success is reported without drawing.
    Log("BitBlt", {x, y, width, height, src ? 1 : 0, xSrc, ySrc, static_cast<LONG>(rop)});
    return TRUE;
}

BOOL CRecordingDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                              int srcHeight, DWORD rop)
{
    Log("StretchBlt", {x, y, width, height, src ? 1 : 0, xSrc, ySrc, srcWidth, srcHeight, static_cast<LONG>(rop)});
    return TRUE;
}

int CRecordingDC::SetDIBitsToDevice(int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                                    UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage)
{
    Log("SetDIBitsToDevice", {x, y, static_cast<LONG>(width), static_cast<LONG>(height), xSrc, ySrc,
                              static_cast<LONG>(startScan), static_cast<LONG>(lines), bits ? 1 : 0, bmi ? 1 : 0,
                              static_cast<LONG>(usage)});
    // Reports every requested scan line as set.
    return static_cast<int>(lines);
}

int CRecordingDC::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                                const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop)
{
    Log("StretchDIBits", {x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, bits ? 1 : 0, bmi ? 1 : 0,
                          static_cast<LONG>(usage), static_cast<LONG>(rop)});
    // Reports srcHeight as the number of scan lines drawn.
    return srcHeight;
}

HPALETTE CRecordingDC::SelectPalette(HPALETTE palette, BOOL forceBackground)
{
    // The handle is logged as 1 or 0 (given or not), beside the background flag.
    Log("SelectPalette", {palette ? 1 : 0, forceBackground});
    return CDC::SelectPalette(palette, forceBackground);
}

UINT CRecordingDC::RealizePalette()
{
    Log("RealizePalette", {});
    return CDC::RealizePalette();
}
