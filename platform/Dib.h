// Device-independent bitmaps (DIBs), device bitmaps and palettes of the
// drawing layer, and the pixel code that draws them.
//
// A DIB is a BITMAPINFO header (with its colour table) and rows of pixels of
// 1, 4, 8, 16 (5-5-5), 24 or 32 bits (B G R x), each row padded to 32 bits;
// a negative biHeight puts the top row first. A device bitmap (HBITMAP) is a
// raster of its own depth; the screen's depth is 32 bits, B G R x, rows top
// first. A DIB section is an HBITMAP whose pixels are a DIB the caller writes.
// Raster operations are ours: each colour byte of a 32-bit device pixel is
// combined with the source's, the top byte stays 0.
#pragma once

#include "Export.h"

#include <climits>
#include <cstddef>
#include <vector>

#include "Types.h"

class CDC;
using HDC = CDC*;

struct VELMORA_EXPORT RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct VELMORA_EXPORT BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the header is 40 bytes");

struct VELMORA_EXPORT BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct VELMORA_EXPORT PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct VELMORA_EXPORT LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

// What GetObject tells of a bitmap.
struct VELMORA_EXPORT BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;  // a DIB section's pixels; null for a device bitmap
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 4;
constexpr int MM_TEXT = 1;
constexpr int DEFAULT_PALETTE = 15;

// Raster operations (s source, d destination).
constexpr DWORD SRCCOPY = 0x00CC0020;      // s
constexpr DWORD SRCPAINT = 0x00EE0086;     // s | d
constexpr DWORD SRCAND = 0x008800C6;       // s & d
constexpr DWORD SRCINVERT = 0x00660046;    // s ^ d
constexpr DWORD SRCERASE = 0x00440328;     // s & ~d
constexpr DWORD NOTSRCCOPY = 0x00330008;   // ~s
constexpr DWORD NOTSRCERASE = 0x001100A6;  // ~(s | d)
constexpr DWORD MERGEPAINT = 0x00BB0226;   // ~s | d
constexpr DWORD DSTINVERT = 0x00550009;    // ~d
constexpr DWORD PATCOPY = 0x00F00021;      // the brush
constexpr DWORD BLACKNESS = 0x00000042;    // 0
constexpr DWORD WHITENESS = 0x00FF0062;    // 1

// Objects behind the handles; a handle is the caller's until DeleteObject.
struct VELMORA_EXPORT GdiObject {
    virtual ~GdiObject() = default;
    bool stock = false;  // never deleted
};
using HGDIOBJ = GdiObject*;

struct VELMORA_EXPORT BitmapObject : GdiObject {
    ~BitmapObject() override;
    int width = 0;
    int height = 0;
    int planes = 1;
    int bitsPixel = 32;
    std::ptrdiff_t stride = 0;  // bytes per row
    BYTE* bits = nullptr;       // owned
    bool dibSection = false;
    bool topDown = true;
    std::vector<RGBQUAD> colors;  // a DIB section's colour table (2^bpp entries up to 8 bits)
};
using HBITMAP = BitmapObject*;

struct VELMORA_EXPORT PaletteObject : GdiObject {
    std::vector<PALETTEENTRY> entries;
};
using HPALETTE = PaletteObject*;

// Pixel rows of a DIB or a bitmap, read and written by the raster code. Rows
// are numbered from the top of the picture; bits holds the scan lines
// scanStart .. scanStart + scanCount - 1 (counted in memory order).
struct VELMORA_EXPORT DibView {
    BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    int bpp = 0;  // 1, 4, 8, 16, 24 or 32
    std::ptrdiff_t stride = 0;
    bool topDown = true;
    const RGBQUAD* colors = nullptr;
    int colorCount = 0;
    int scanStart = 0;
    int scanCount = INT_MAX;

    // Picture row y, or null when the view does not hold it.
    BYTE* Row(int y) const
    {
        if (y < 0 || y >= height) return nullptr;
        const long long scan = (topDown ? y : height - 1 - y) - static_cast<long long>(scanStart);
        if (scan < 0 || scan >= scanCount) return nullptr;
        return bits + scan * stride;
    }
};

// Bytes per row of a DIB (32-bit padding) and of a device bitmap (16-bit
// padding); -1 beyond the largest block we make (1 GiB) together with height.
VELMORA_EXPORT long long DibStride(long long width, long long bitCount);
VELMORA_EXPORT long long DibImageSize(long long width, long long height, long long bitCount);
constexpr long long kMaxRasterBytes = 1LL << 30;

// The view of a DIB given by a header and its pixels: false for a compression
// other than BI_RGB, a depth other than 1, 4, 8, 16, 24, 32, a size of 0 or
// beyond kMaxRasterBytes, or no pixels. The colour table follows the header
// (biClrUsed entries, or 2^bpp when 0, at most 256).
VELMORA_EXPORT bool DibViewOf(const BITMAPINFO* bmi, const void* bits, DibView& view);
// The view of a bitmap's pixels.
VELMORA_EXPORT DibView BitmapView(const BitmapObject& bitmap);

// Draws the source rectangle (sx, sy, sw, sh) of src, stretched to
// (dx, dy, dw, dh) on the 32-bit view dst by nearest sampling at pixel
// centres, combined by rop. Pixels outside either view are left alone.
// False for a rop we do not have or a destination that is not 32 bits.
VELMORA_EXPORT bool StretchRaster(const DibView& dst, int dx, int dy, int dw, int dh, const DibView& src, int sx, int sy, int sw,
                   int sh, DWORD rop);
// Whether StretchRaster knows the rop.
VELMORA_EXPORT bool IsKnownRop(DWORD rop);

VELMORA_EXPORT HGDIOBJ GetStockObject(int index);  // DEFAULT_PALETTE: the 20 static colours; else null
VELMORA_EXPORT BOOL DeleteObject(HGDIOBJ object);
// A bitmap's BITMAP record, or a palette's entry count (a WORD); the bytes written, 0 on failure.
VELMORA_EXPORT int GetObject(HGDIOBJ object, int size, LPVOID out);

// A device bitmap of the given depth (planes x bits per pixel at most 32),
// rows padded to 16 bits, set from bits when given, else 0.
VELMORA_EXPORT HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// A 32-bit bitmap, black.
VELMORA_EXPORT HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A DIB section of the header's size, depth and colour table, pixels 0; *bits
// receives its pixels. Null on a header DibViewOf refuses, or DIB_PAL_COLORS.
VELMORA_EXPORT HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* bmi, UINT usage, void** bits, void* section, DWORD offset);
// Sets entries of the colour table of the DIB section selected in dc; the
// number set (only the section's own entries exist).
VELMORA_EXPORT UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
VELMORA_EXPORT UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
// Copies scan lines of the bitmap into bits in the layout of bmi, which must
// have the bitmap's width and depth; fills the colour table up to 8 bits (a
// DIB section's own, else black and white for 1 bit and the palette selected
// in dc for 4 and 8). The number of lines copied, 0 on failure.
VELMORA_EXPORT int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT usage);
// A 32-bit bitmap of the header's size holding the DIB (any depth) when init
// is CBM_INIT.
VELMORA_EXPORT HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* bmi,
                       UINT usage);

// A palette of 1 .. 256 entries (palVersion 0x300), else null.
VELMORA_EXPORT HPALETTE CreatePalette(const LOGPALETTE* logPalette);
// Copies entries from start on; the number copied. With no buffer: the entry count.
VELMORA_EXPORT UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
