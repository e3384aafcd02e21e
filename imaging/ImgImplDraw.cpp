// Drawing stores into device contexts, and the exchange with device bitmaps
// and palettes.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ImgImpl.h"
#include "ScreenDC.h"

// Copies the part of the image under r to the same rectangle of dc. A selected device bitmap
// (_hBitmap) is blitted from _dc. Otherwise the DIB bits go straight to the device:
// SetDIBitsToDevice for SRCCOPY, and for any other raster code StretchDIBits at one-to-one size.
void ImgImpl::Draw(HDC dc, const CRect& r, DWORD rop)
{
    // With no header or no target there is nothing to draw, so the call does nothing.
    if (!_bmi || !dc) return;
    const int h = GetHeight();
    if (_hBitmap)
        dc->BitBlt(r.left, r.top, r.Width(), r.Height(), &_dc, r.left, r.top, rop);
    else if (rop == SRCCOPY)
        // The DIB's source row counts from its bottom: the rows of r are those
        // from h - r.bottom up.
        dc->SetDIBitsToDevice(r.left, r.top, static_cast<DWORD>(r.Width()), static_cast<DWORD>(r.Height()), r.left,
                              h - r.bottom, 0, static_cast<UINT>(h), _bits, _bmi, DIB_RGB_COLORS);
    else
        dc->StretchDIBits(r.left, r.top, r.Width(), r.Height(), r.left, r.top, r.Width(), r.Height(), _bits, _bmi,
                          DIB_RGB_COLORS, rop);
}

// Draws from source point (xs, ys) into r at a size capped by the image. For example, a 100×80
// image into a 200×50 rectangle draws 100×50.
void ImgImpl::Draw(HDC dc, const CRect& r, int xs, int ys, DWORD rop)
{
    if (!_bmi || !dc) return;
    const int width = std::min(GetWidth(), r.Width());
    const int height = std::min(GetHeight(), r.Height());
    // SetDIBitsToDevice counts source rows from the bottom, so ys becomes GetHeight() - height -
    // ys. With a height of 80, 50 rows drawn and ys 10, the start row is 20.
    if (_hBitmap)
        dc->BitBlt(r.left, r.top, width, height, &_dc, xs, ys, rop);
    else if (rop == SRCCOPY)
        dc->SetDIBitsToDevice(r.left, r.top, static_cast<DWORD>(width), static_cast<DWORD>(height), xs,
                              GetHeight() - height - ys, 0, static_cast<UINT>(GetHeight()), _bits, _bmi,
                              DIB_RGB_COLORS);
    else
        dc->StretchDIBits(r.left, r.top, width, height, xs, ys, width, height, _bits, _bmi, DIB_RGB_COLORS, rop);
}

// Draws the whole image with its top-left corner at (x, y), without clipping it to anything.
void ImgImpl::Draw(HDC dc, int x, int y, DWORD rop)
{
    if (!_bmi || !dc) return;
    const int width = GetWidth(), height = GetHeight();
    if (_hBitmap)
        dc->BitBlt(x, y, width, height, &_dc, 0, 0, rop);
    else if (rop == SRCCOPY)
        dc->SetDIBitsToDevice(x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                              static_cast<UINT>(height), _bits, _bmi, DIB_RGB_COLORS);
    else
        dc->StretchDIBits(x, y, width, height, 0, 0, width, height, _bits, _bmi, DIB_RGB_COLORS, rop);
}

// Maps s onto d and lets GDI do the scaling. Unlike Draw, there is no separate SRCCOPY path.
void ImgImpl::Stretch(HDC dc, const CRect& d, const CRect& s, DWORD rop)
{
    if (!_bmi || !dc) return;
    if (_hBitmap)
        dc->StretchBlt(d.left, d.top, d.Width(), d.Height(), &_dc, s.left, s.top, s.Width(), s.Height(), rop);
    else
        dc->StretchDIBits(d.left, d.top, d.Width(), d.Height(), s.left, s.top, s.Width(), s.Height(), _bits, _bmi,
                          DIB_RGB_COLORS, rop);
}

// Fills rect with copies of the image. Coordinates are held in long long so that adding offset to
// an edge cannot overflow int.
void ImgImpl::DrawTiled(HDC dc, const CRect& rect, CPoint offset)
{
    if (!_bmi || !dc) return;
    const long long w = GetWidth(), h = GetHeight();
    const long long left = static_cast<long long>(rect.left) + offset.x, top = static_cast<long long>(rect.top) + offset.y;
    const long long right = static_cast<long long>(rect.right) + offset.x;
    const long long bottom = static_cast<long long>(rect.bottom) + offset.y;
    // The grid is anchored at (-offset.x, -offset.y): tiles at multiples of the size in r.
    const long long x0 = left / w * w - (left < 0 ? w : 0);
    const long long y0 = top / h * h - (top < 0 ? h : 0);
    for (long long ty = y0; ty < bottom; ty += h)
        for (long long tx = x0; tx < right; tx += w) {
            // The tile clipped to the requested area, in offset coordinates.
            const long long cl = std::max(tx, left), ct = std::max(ty, top);
            const long long cr = std::min(tx + w, right), cb = std::min(ty + h, bottom);
            if (cl >= cr || ct >= cb) continue;
            // Removing offset gives device coordinates; cl - tx is the column inside the tile. For
            // w = 100, offset.x = 30 and rect.left = 0, device column 0 shows image column 30.
            const CRect c(static_cast<int>(cl - offset.x), static_cast<int>(ct - offset.y),
                          static_cast<int>(cr - offset.x), static_cast<int>(cb - offset.y));
            Draw(dc, c, static_cast<int>(cl - tx), static_cast<int>(ct - ty), SRCCOPY);
        }
}

// Reads a device bitmap into a new store of depth bpp. It throws ImgException(3) when the bitmap
// cannot be queried or its planes times bits per pixel differ from bpp. It throws ImgException(1)
// when no lines are copied.
ImgImpl::ImgImpl(int bpp, const CBitmap& bitmap, CPalette* palette, bool useDIBSection)
{
    // Uses the caller's palette when it has a handle, otherwise the stock default palette.
    HPALETTE realised = palette && palette->m_hObject ? palette->m_hObject
                                                      : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    BITMAP bm{};
    if (!bitmap.GetBitmap(&bm) || bm.bmPlanes * bm.bmBitsPixel != bpp) throw ImgException(3);
    Create(bm.bmWidth, bm.bmHeight, bpp, useDIBSection);
    int lines = 0;
    {
        // The screen DC is scoped so that its palette is restored and the DC is gone before the
        // line count is checked.
        std::unique_ptr<CDC> screen = CreateScreenDC();
        HPALETTE previous = screen->SelectPalette(realised, FALSE);
        screen->RealizePalette();
        // Fills _bits in the format that Create put in _bmi, returning the number of lines copied.
        lines = GetDIBits(screen.get(), bitmap.m_hObject, 0, static_cast<UINT>(GetHeight()), _bits, _bmi,
                          DIB_RGB_COLORS);
        screen->SelectPalette(previous, FALSE);
    }
    // A throwing constructor never runs the destructor, so the store made by Create is released
    // here first.
    if (lines == 0) {
        Release();
        throw ImgException(1);
    }
}

// Builds a device-dependent copy of the image. The caller owns the new CBitmap, and nullptr is
// returned on any failure.
CBitmap* ImgImpl::MakeBitmap(CPalette* palette) const
{
    if (!_bmi) return nullptr;
    CMemoryDC memory;
    if (!memory.CreateCompatibleDC(nullptr)) return nullptr;
    // A fresh memory DC holds a monochrome 1×1 bitmap. Selecting a screen-compatible scratch
    // bitmap makes CreateDIBitmap produce the screen's format.
    HBITMAP scratch = nullptr;
    {
        std::unique_ptr<CDC> screen = CreateScreenDC();
        scratch = CreateCompatibleBitmap(screen.get(), GetWidth(), GetHeight());
    }
    memory.SelectBitmap(scratch);
    HPALETTE previous = nullptr;
    if (palette) {
        previous = memory.SelectPalette(palette->m_hObject, FALSE);
        memory.RealizePalette();
    }
    HBITMAP made = CreateDIBitmap(&memory, &_bmi->bmiHeader, CBM_INIT, _bits, _bmi, DIB_RGB_COLORS);
    // The previous palette is put back before the DC is deleted, and the scratch bitmap is deleted
    // only after the DC no longer holds it.
    if (palette) memory.SelectPalette(previous, TRUE);
    memory.DeleteDC();
    DeleteObject(scratch);
    if (!made) return nullptr;
    auto* result = new CBitmap;
    result->Attach(made);
    return result;
}

// Builds a GDI palette from the colour table. It returns nullptr when there are no colours or
// creation fails; otherwise the caller owns the result.
CPalette* ImgImpl::CreatePalette() const
{
    const int n = GetNumOfColors();
    if (n == 0) return nullptr;
    // Enough room for the header and n four-byte entries.
    auto* logPalette = static_cast<LOGPALETTE*>(std::malloc(8 + 4 * static_cast<size_t>(n)));
    if (!logPalette) return nullptr;
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = static_cast<WORD>(n);
    PALETTEENTRY* entries = logPalette->palPalEntry;
    const RGBQUAD* colors = GetColors();
    // RGBQUAD stores blue first, so each channel is picked by name; the flags are 0.
    for (int i = 0; i < n; ++i) entries[i] = PALETTEENTRY{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    auto* result = new CPalette;
    const BOOL made = result->CreatePalette(logPalette);
    std::free(logPalette);
    if (!made) {
        delete result;
        return nullptr;
    }
    return result;
}
