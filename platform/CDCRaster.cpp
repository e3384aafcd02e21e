// The bitmap calls of CDC, drawn by the raster code of Dib.h.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "CDC.h"
#include "Dib.h"

namespace {

// These three operations never read the source, so StretchBlt accepts a null source for them.
bool UsesSource(DWORD rop) { return rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS; }

}  // namespace

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    // BitBlt is a StretchBlt whose source size equals the target size, so nothing is scaled.
    return CDC::StretchBlt(x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     DWORD rop)
{
    // A null m_hDC means the context holds no device.
    if (!m_hDC || !IsKnownRop(rop)) return FALSE;
    DibView target;
    if (!LockRaster(target)) return FALSE;
    // The source view starts as the target's and is replaced by the other context's raster or by a
    // copy.
    DibView source = target;
    std::vector<BYTE> copy;
    bool sourceLocked = false;
    if (UsesSource(rop)) {
        if (!src || !src->m_hDC || (src != this && !src->LockRaster(source))) {
            UnlockRaster(false);
            return FALSE;
        }
        // Only another context's raster is unlocked separately; this context's lock is released
        // once, at the end.
        sourceLocked = src != this;
        if (src == this) {
            // Overlapping source and destination: read from a copy.
            copy.resize(static_cast<size_t>(target.stride) * static_cast<size_t>(target.height));
            std::memcpy(copy.data(), target.bits, copy.size());
            source.bits = copy.data();
        }
        // Each context's own viewport origin applies: the source's to the source point, and this
        // context's to the target point below.
        xSrc += src->m_viewportOrg.x;
        ySrc += src->m_viewportOrg.y;
    } else {
        // Without a source, the source rectangle is set to the target size, so StretchRaster sees
        // a scale of 1.
        xSrc = 0;
        ySrc = 0;
        srcWidth = width;
        srcHeight = height;
    }
    const bool done = StretchRaster(target, x + m_viewportOrg.x, y + m_viewportOrg.y, width, height, source, xSrc, ySrc,
                                    srcWidth, srcHeight, rop);
    if (sourceLocked) src->UnlockRaster(false);
    // UnlockRaster is told whether any pixel changed.
    UnlockRaster(done);
    return done ? TRUE : FALSE;
}

int CDC::SetDIBitsToDevice(int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan, UINT lines,
                           const void* bits, const BITMAPINFO* bmi, UINT usage)
{
    DibView source;
    if (!m_hDC || usage != DIB_RGB_COLORS || !DibViewOf(bmi, bits, source)) return 0;
    // Sizes above INT_MAX could not be passed on as int.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return 0;
    source.scanStart = static_cast<int>(std::min<UINT>(startScan, 0x7FFFFFFF));
    source.scanCount = static_cast<int>(std::min<UINT>(lines, 0x7FFFFFFF));
    DibView target;
    if (!LockRaster(target)) return 0;
    // ySrc counts up from the bottom of the DIB, so the band's top row counted from the top is
    // rows minus ySrc minus height. For example, 100 rows, ySrc 10 and height 20 give 70.
    const long long top = static_cast<long long>(source.height) - ySrc - static_cast<long long>(height);
    bool done = false;
    // The top row is computed in long long; a result outside the int range draws nothing.
    if (top >= INT_MIN && top <= INT_MAX)
        done = StretchRaster(target, x + m_viewportOrg.x, y + m_viewportOrg.y, static_cast<int>(width),
                             static_cast<int>(height), source, xSrc, static_cast<int>(top), static_cast<int>(width),
                             static_cast<int>(height), SRCCOPY);
    UnlockRaster(done);
    // On success the result is the number of lines given, not the number of lines drawn.
    return done ? static_cast<int>(lines) : 0;
}

int CDC::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                       const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop)
{
    DibView source;
    if (!m_hDC || usage != DIB_RGB_COLORS || !DibViewOf(bmi, bits, source)) return 0;
    DibView target;
    if (!LockRaster(target)) return 0;
    // A top-down DIB uses ySrc as it is. For a bottom-up one, 100 rows, ySrc 0 and srcHeight 30
    // give 70.
    const long long top = source.topDown ? ySrc : static_cast<long long>(source.height) - ySrc - srcHeight;
    bool done = false;
    if (top >= INT_MIN && top <= INT_MAX)
        done = StretchRaster(target, x + m_viewportOrg.x, y + m_viewportOrg.y, width, height, source, xSrc,
                             static_cast<int>(top), srcWidth, srcHeight, rop);
    UnlockRaster(done);
    return done ? srcHeight : 0;
}

HPALETTE CDC::SelectPalette(HPALETTE palette, BOOL)
{
    // While no palette is recorded, the previous palette is reported as the stock default palette.
    HPALETTE previous = m_palette ? m_palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    m_palette = palette;
    return previous;
}

UINT CDC::RealizePalette() { return 0; }

int CDC::GetMapMode() const { return MM_TEXT; }

HBITMAP CDC::SelectBitmap(HBITMAP) { return nullptr; }
