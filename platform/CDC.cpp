/*
 * Keeps the drawing state of a device context and turns the text, fill and coordinate calls into
 * the backend hooks. The A text calls convert 8-bit text to UTF-16 using the code page of the
 * realised font's character set, then go through the W calls. SelectObject only records a copy of
 * the logical font. CurrentMetrics calls RealizeFont lazily on the first metric, measure or draw,
 * and skips it when the logical font realised last is selected again. Points reach PaintText and
 * PaintRect after LPtoDP, which only adds the viewport origin.
 */
#include "CDC.h"

#include <cstring>

namespace {

// The text must be zero-terminated; this counts UTF-16 units up to the first zero.
int Utf16Length(LPCWSTR text)
{
    int n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

CDC::CDC()
{
    LOGFONT lf{};
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Until SelectObject replaces it, m_pFont points at this context-owned default font, so
    // GetCurrentFont starts out non-null.
    m_defaultFont.CreateFontIndirect(&lf);
    m_pFont = &m_defaultFont;
    m_lf = lf;
}

CDC::~CDC() = default;

CFont* CDC::SelectObject(CFont* font)
{
    if (!font || !font->IsCreated()) return nullptr;
    CFont* previous = m_pFont;
    m_pFont = font;
    m_lf = font->GetLogFontRef();
    // The font realised last is still the backend's when the same logical font comes back.
    m_realized = m_anyRealized && SameLogFont(m_lf, m_realizedLf);
    return previous;
}

const TEXTMETRIC& CDC::CurrentMetrics()
{
    if (!m_realized) {
        // The metrics are zeroed so that the backend fills them in from a clean record.
        m_tm = TEXTMETRIC{};
        RealizeFont(m_lf, m_tm);
        // The character set is set after the backend runs, so it overrides whatever RealizeFont
        // stored there.
        m_tm.tmCharSet = RealizedCharset(m_lf);
        m_realizedLf = m_lf;
        m_realized = m_anyRealized = true;
    }
    return m_tm;
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm)
{
    if (!tm) return FALSE;
    *tm = CurrentMetrics();
    return TRUE;
}

int CDC::GetTextCharset() { return CurrentMetrics().tmCharSet; }

BYTE CDC::RealizedCharset(const LOGFONT& lf)
{
    // For example, a font asking for DEFAULT_CHARSET reports ANSI_CHARSET, and any other set is
    // kept as asked.
    return lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
}

UINT CDC::CodePageOfCharset(BYTE charSet)
{
    CHARSETINFO info{};
    if (TranslateCharsetInfo(DWORD(charSet), &info, TCI_SRCCHARSET)) return info.ciACP;
    return CP_ACP;
}

std::u16string CDC::ToWide(LPCSTR text, int count)
{
    if (!text) return {};
    if (count < 0) count = static_cast<int>(std::strlen(text));
    if (count == 0) return {};
    // This may realise the font first, because the code page follows the realised character set.
    UINT codePage = CodePageOfCharset(CurrentMetrics().tmCharSet);
    // The first pass only sizes the output and the second fills it. The result is cut to what the
    // second pass wrote, or emptied if it failed.
    int n = MultiByteToWideChar(codePage, 0, text, count, nullptr, 0);
    if (n <= 0) return {};
    std::u16string wide(static_cast<size_t>(n), u'\0');
    n = MultiByteToWideChar(codePage, 0, text, count, wide.data(), n);
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return wide;
}

int CDC::CountCharacters(const std::u16string& text)
{
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A high surrogate followed by a low one is skipped as a pair. For example, 'a' plus a
        // surrogate pair counts 2, and a lone surrogate counts 1 on its own.
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        ++n;
    }
    return n;
}

BOOL CDC::GetTextExtentPoint32A(LPCSTR text, int count, SIZE* size)
{
    if (!text || !size) return FALSE;
    std::u16string wide = ToWide(text, count);
    // The qualified call runs CDC's own W version, bypassing any override of it.
    return CDC::GetTextExtentPoint32W(wide.c_str(), static_cast<int>(wide.size()), size);
}

BOOL CDC::GetTextExtentPoint32W(LPCWSTR text, int count, SIZE* size)
{
    if (!text || !size) return FALSE;
    if (count < 0) count = Utf16Length(text);
    std::u16string wide(text, static_cast<size_t>(count));
    const TEXTMETRIC& tm = CurrentMetrics();
    // Empty text skips the backend but still realises the font, because the height comes from its
    // metrics.
    LONG width = wide.empty() ? 0 : MeasureText(wide);
    // The extra is added once per character. For example, 3 characters with an extra of 2 measure
    // the glyph width plus 6.
    size->cx = width + m_charExtra * CountCharacters(wide);
    size->cy = tm.tmHeight;
    return TRUE;
}

BOOL CDC::TextOutA(int x, int y, LPCSTR text, int count)
{
    if (!text) return FALSE;
    std::u16string wide = ToWide(text, count);
    return CDC::TextOutW(x, y, wide.c_str(), static_cast<int>(wide.size()));
}

BOOL CDC::TextOutW(int x, int y, LPCWSTR text, int count)
{
    if (!text) return FALSE;
    if (count < 0) count = Utf16Length(text);
    if (count == 0) return TRUE;
    std::u16string wide(text, static_cast<size_t>(count));
    POINT at{x, y};
    // The origin is converted first; one logical unit is one device pixel, so the extent needs no
    // conversion.
    CDC::LPtoDP(&at, 1);
    SIZE extent{};
    CDC::GetTextExtentPoint32W(wide.c_str(), count, &extent);
    // The background is filled before the glyphs so they land on top. The box is the measured
    // extent, character extra included, by the cell height.
    if (m_bkMode == OPAQUE) PaintRect(RECT{at.x, at.y, at.x + extent.cx, at.y + extent.cy}, m_bkColor);
    PaintText(at.x, at.y, wide, m_charExtra, m_textColor);
    return TRUE;
}

int CDC::SetTextCharacterExtra(int extra)
{
    int previous = m_charExtra;
    m_charExtra = extra;
    return previous;
}

int CDC::SetBkMode(int mode)
{
    // Any other mode leaves the current mode as it is.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    int previous = m_bkMode;
    m_bkMode = mode;
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    COLORREF previous = m_bkColor;
    m_bkColor = color;
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    COLORREF previous = m_textColor;
    m_textColor = color;
    return previous;
}

BOOL CDC::FillRect(const RECT* rect, COLORREF color)
{
    if (!rect) return FALSE;
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    CDC::LPtoDP(corners, 2);
    // An empty or inverted rectangle (for example, left equal to right) paints nothing, yet the
    // call still reports success.
    if (corners[1].x > corners[0].x && corners[1].y > corners[0].y)
        PaintRect(RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y}, color);
    return TRUE;
}

BOOL CDC::LPtoDP(POINT* points, int count)
{
    if (!points || count < 0) return FALSE;
    for (int i = 0; i < count; ++i) {
        points[i].x += m_viewportOrg.x;
        points[i].y += m_viewportOrg.y;
    }
    return TRUE;
}

BOOL CDC::LPtoDP(SIZE* size) { return size ? TRUE : FALSE; }

BOOL CDC::DPtoLP(POINT* points, int count)
{
    if (!points || count < 0) return FALSE;
    for (int i = 0; i < count; ++i) {
        points[i].x -= m_viewportOrg.x;
        points[i].y -= m_viewportOrg.y;
    }
    return TRUE;
}

POINT CDC::SetViewportOrg(int x, int y)
{
    POINT previous = m_viewportOrg;
    m_viewportOrg = POINT{x, y};
    return previous;
}

int CDC::GetDeviceCaps(int index)
{
    // Any index not listed here returns 0.
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return GetLogPixels();
    case HORZRES:
        return GetDeviceSize().cx;
    case VERTRES:
        return GetDeviceSize().cy;
    default:
        return 0;
    }
}
