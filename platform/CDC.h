// A device context: the selected font, text and background colours, the
// background mode and character spacing, and the calls that measure and draw
// text and fill rectangles. Backends (Cairo and Pango on an image, the
// recording fake) supply the font realisation, measuring and painting.
//
// Units: one logical unit is one device pixel (MM_TEXT); the viewport origin
// shifts points. Text is drawn from its top-left corner. 8-bit text is
// converted to UTF-16 with the code page of the selected font's character set
// (the ANSI code page for the character sets without one).
#pragma once

#include "Export.h"

#include <string>

#include "CFont.h"
#include "GdiTypes.h"

// The bitmap layer (Dib.h).
struct BITMAPINFO;
struct BitmapObject;
struct PaletteObject;
struct DibView;
using HBITMAP = BitmapObject*;
using HPALETTE = PaletteObject*;

class VELMORA_EXPORT CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Selects a created font and returns the font selected before (at first the
    // context's own default font: cell height 16, the default face). A null or
    // uncreated font selects nothing and gives null. The context keeps a copy
    // of the logical font; the font object stays the caller's.
    virtual CFont* SelectObject(CFont* font);
    CFont* GetCurrentFont() const { return m_pFont; }

    // Metrics of the selected font; tmCharSet is the font's character set
    // (DEFAULT_CHARSET realised as ANSI_CHARSET).
    virtual BOOL GetTextMetrics(TEXTMETRIC* tm);
    virtual int GetTextCharset();

    // Width of the text plus the character extra per character, and the font's
    // cell height. A negative count measures up to the terminating zero.
    virtual BOOL GetTextExtentPoint32A(LPCSTR text, int count, SIZE* size);
    virtual BOOL GetTextExtentPoint32W(LPCWSTR text, int count, SIZE* size);
    // Draws the text with its top-left corner at (x, y) in the text colour; in
    // OPAQUE mode its extent is first filled with the background colour.
    virtual BOOL TextOutA(int x, int y, LPCSTR text, int count);
    virtual BOOL TextOutW(int x, int y, LPCWSTR text, int count);

    // Each setter returns the previous value.
    virtual int SetTextCharacterExtra(int extra);
    int GetTextCharacterExtra() const { return m_charExtra; }
    virtual int SetBkMode(int mode);  // TRANSPARENT or OPAQUE; another value: 0, nothing changes
    int GetBkMode() const { return m_bkMode; }
    virtual COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    virtual COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }

    // Fills the rectangle, right and bottom edges excluded, with a solid colour.
    virtual BOOL FillRect(const RECT* rect, COLORREF color);

    // Logical to device units.
    virtual BOOL LPtoDP(POINT* points, int count = 1);
    virtual BOOL LPtoDP(SIZE* size);
    virtual BOOL DPtoLP(POINT* points, int count = 1);
    POINT SetViewportOrg(int x, int y);
    POINT GetViewportOrg() const { return m_viewportOrg; }

    // LOGPIXELSX, LOGPIXELSY (96 unless the backend says otherwise), HORZRES, VERTRES.
    virtual int GetDeviceCaps(int index);

    // Font heights beyond this are realised at this height.
    static constexpr LONG MAX_FONT_HEIGHT = 16384;

    // Bitmaps (Dib.h). Coordinates are logical; source coordinates count from
    // the top-left of the source's picture, except where a call says. Pixels
    // are drawn on devices with a 32-bit raster (an image, a memory DC with a
    // 32-bit bitmap) and combined by the raster operation; another device
    // draws nothing and the call returns 0. Stretching samples the nearest
    // pixel.
    virtual BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    virtual BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                            int srcHeight, DWORD rop);
    // ySrc counts from the bottom of the DIB; bits holds the scan lines
    // startScan .. startScan + lines - 1 (from the bottom for a bottom-up DIB,
    // from the top for a top-down one). The number of lines given, 0 on failure.
    virtual int SetDIBitsToDevice(int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                                  UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage);
    // ySrc counts from the first row in memory: the top row of a top-down DIB,
    // the bottom row of a bottom-up one. The number of source lines, 0 on failure.
    virtual int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                              const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);
    // The palette (null: the default palette) is recorded; a 32-bit device
    // needs no realisation. Each returns the previous palette, or the number
    // of entries realised.
    virtual HPALETTE SelectPalette(HPALETTE palette, BOOL forceBackground);
    virtual UINT RealizePalette();
    HPALETTE GetCurrentPalette() const { return m_palette; }
    int GetMapMode() const;  // MM_TEXT
    // Selects a bitmap into a memory DC and returns the one before; other
    // devices hold no bitmap and return null.
    virtual HBITMAP SelectBitmap(HBITMAP bitmap);
    virtual HBITMAP GetCurrentBitmap() const { return nullptr; }

    // The device context's handle: this context, or null while it holds no device.
    CDC* m_hDC = this;
    CDC* GetSafeHdc() const { return m_hDC; }

    // The code page of a font character set: TranslateCharsetInfo, else CP_ACP.
    static UINT CodePageOfCharset(BYTE charSet);
    // The character set a font is realised with.
    static BYTE RealizedCharset(const LOGFONT& lf);

protected:
    // Backend hooks, in device units. RealizeFont is called before the first
    // metric, measure or drawing after the selection of a logical font other
    // than the one realised last (see SameLogFont).
    virtual void RealizeFont(const LOGFONT& lf, TEXTMETRIC& tm) = 0;
    // Advance width of the text without character extra.
    virtual LONG MeasureText(const std::u16string& text) = 0;
    // Paints the glyphs only, the top-left corner at (x, y), the character
    // extra added after every character.
    virtual void PaintText(int x, int y, const std::u16string& text, int charExtra, COLORREF color) = 0;
    virtual void PaintRect(const RECT& rect, COLORREF color) = 0;
    virtual SIZE GetDeviceSize() const = 0;
    virtual int GetLogPixels() const { return 96; }

    // The 8-bit text converted as the A calls convert it (invalid bytes become
    // the code page's default character).
    std::u16string ToWide(LPCSTR text, int count);
    const TEXTMETRIC& CurrentMetrics();
    const LOGFONT& SelectedLogFont() const { return m_lf; }
    // Characters of a UTF-16 text (a surrogate pair counts once).
    static int CountCharacters(const std::u16string& text);

    // The device's pixels for the bitmap calls, rows from the top; false when
    // it has none. UnlockRaster follows a successful LockRaster.
    virtual bool LockRaster(DibView&) { return false; }
    virtual void UnlockRaster(bool /*changed*/) {}

private:
    CFont m_defaultFont;
    CFont* m_pFont = nullptr;
    LOGFONT m_lf{};  // copied when selected
    bool m_realized = false;     // m_tm holds the metrics of m_lf
    bool m_anyRealized = false;  // the backend holds m_realizedLf, realised last, with metrics m_tm
    LOGFONT m_realizedLf{};
    TEXTMETRIC m_tm{};
    COLORREF m_textColor = 0x000000;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    int m_charExtra = 0;
    POINT m_viewportOrg{0, 0};
    HPALETTE m_palette = nullptr;
};

using HDC = CDC*;
