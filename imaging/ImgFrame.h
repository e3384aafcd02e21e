// The frame shared by the pixel operations between two stores (conversions
// between depths and raster operations): clipping of the source rectangle and
// the destination origin, and access to a pixel of each depth in a row.
#pragma once

#include "Export.h"

#include <algorithm>
#include <cstddef>

#include "ImgImpl.h"

namespace ImgFrame {

// Where a call reads and writes: S (sx, sy, w, h) in the source, D (dx, dy,
// w, h) in the destination, both clipped.
struct VELMORA_EXPORT Frame {
    const unsigned char* srcBits;
    int srcBytes;
    unsigned char* dstBits;
    int dstBytes;
    int sx, sy, dx, dy, w, h;

    const unsigned char* SrcRow(int y) const { return srcBits + static_cast<std::ptrdiff_t>(sy + y) * srcBytes; }
    unsigned char* DstRow(int y) const { return dstBits + static_cast<std::ptrdiff_t>(dy + y) * dstBytes; }
};

// The source rectangle clipped to the source, placed at dstOrigin and clipped
// to the destination; S keeps its top-left corner and takes D's size. False
// when nothing is left.
inline bool Clip(const CPoint& dstOrigin, const ImgImpl& src, const unsigned char* srcBits, const CRect& srcRect,
          const ImgImpl& dst, unsigned char* dstBits, Frame& f)
{
    const long long sl = std::max<long long>(srcRect.left, 0), st = std::max<long long>(srcRect.top, 0);
    const long long sr = std::min<long long>(srcRect.right, src.GetWidth());
    const long long sb = std::min<long long>(srcRect.bottom, src.GetHeight());
    if (sr <= sl || sb <= st) return false;
    const long long dl = std::max<long long>(dstOrigin.x, 0), dt = std::max<long long>(dstOrigin.y, 0);
    const long long dr = std::min<long long>(static_cast<long long>(dstOrigin.x) + (sr - sl), dst.GetWidth());
    const long long db = std::min<long long>(static_cast<long long>(dstOrigin.y) + (sb - st), dst.GetHeight());
    if (dr <= dl || db <= dt) return false;
    f = Frame{srcBits,
              src.GetBytesPerLine(),
              dstBits,
              dst.GetBytesPerLine(),
              static_cast<int>(sl),
              static_cast<int>(st),
              static_cast<int>(dl),
              static_cast<int>(dt),
              static_cast<int>(dr - dl),
              static_cast<int>(db - dt)};
    return true;
}

// The palette index of pixel x of a 1-, 4- or 8-bit row.
template <int Bits>
unsigned IndexAt(const unsigned char* row, int x)
{
    if constexpr (Bits == 1) return row[x >> 3] >> (7 - (x & 7)) & 1;
    else if constexpr (Bits == 4) return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    else return row[x];
}

// The first byte of pixel x of a 16-, 24- or 32-bit row.
template <int Bits>
const unsigned char* PixelAt(const unsigned char* row, int x)
{
    return row + static_cast<std::ptrdiff_t>(x) * (Bits / 8);
}

// The 16-bit word of the colour t read as a COLORREF (red the low byte), each
// channel truncated to 5 bits.
inline unsigned Key16(DWORD t) { return ((t & 0xFF) >> 3) << 10 | ((t >> 8 & 0xFF) >> 3) << 5 | (t >> 16 & 0xFF) >> 3; }

// A byte s with alpha a over the byte d, divided by 255 and rounded.
inline unsigned char Blend(unsigned s, unsigned d, unsigned a)
{
    const unsigned g = s * a + d * (255 - a) + 128;
    return static_cast<unsigned char>(((g >> 8) + g) >> 8);
}

// True when pixel x is left out under the transparent colour t (a 32-bit
// pixel by its alpha, as the conversions into 1, 4 and 8 bits read it).
template <int Bits>
bool LeftOut(const unsigned char* row, int x, DWORD t)
{
    if constexpr (Bits == 1) return IndexAt<1>(row, x) == 1;
    else if constexpr (Bits == 4) return IndexAt<4>(row, x) == (t & 0x0F);
    else if constexpr (Bits == 8) return IndexAt<8>(row, x) == t;
    else if constexpr (Bits == 16) {
        const unsigned char* p = PixelAt<16>(row, x);
        return (p[0] | unsigned(p[1]) << 8) == Key16(t);
    } else if constexpr (Bits == 24) {
        const unsigned char* p = PixelAt<24>(row, x);
        return p[0] == (t & 0xFF) && p[1] == (t >> 8 & 0xFF) && p[2] == (t >> 16 & 0xFF);
    } else {
        return PixelAt<32>(row, x)[3] <= 127;
    }
}

// The red, green and blue of pixel x (palette: the source's, for 1 to 8 bits).
template <int Bits>
void ColourAt(const unsigned char* row, int x, const RGBQUAD* palette, int& red, int& green, int& blue)
{
    if constexpr (Bits <= 8) {
        const RGBQUAD& q = palette[IndexAt<Bits>(row, x)];
        red = q.rgbRed;
        green = q.rgbGreen;
        blue = q.rgbBlue;
    } else if constexpr (Bits == 16) {
        const unsigned char* p = PixelAt<16>(row, x);
        const unsigned w = p[0] | unsigned(p[1]) << 8;
        red = static_cast<int>(w >> 10 & 31) * 8;
        green = static_cast<int>(w >> 5 & 31) * 8;
        blue = static_cast<int>(w & 31) * 8;
    } else {
        const unsigned char* p = PixelAt<Bits>(row, x);
        blue = p[0];
        green = p[1];
        red = p[2];
    }
}

// Writes an index into pixel x: a bit (set for any index but 0), a nibble or a byte.
template <int Bits>
void Put(unsigned char* row, int x, unsigned index)
{
    if constexpr (Bits == 1) {
        if (index)
            row[x >> 3] |= ImgImpl1::_mask[x & 7];
        else
            row[x >> 3] &= ImgImpl1::_maskI[x & 7];
    } else if constexpr (Bits == 4) {
        unsigned char& b = row[x >> 1];
        if (x & 1)
            b = static_cast<unsigned char>((b & 0xF0) | (index & 0x0F));
        else
            b = static_cast<unsigned char>((b & 0x0F) | (index & 0x0F) << 4);
    } else {
        row[x] = static_cast<unsigned char>(index);
    }
}

// Every pixel of S to the pixel at the same offset of D: pixel(source row,
// source x, destination row, destination x).
template <class Pixel>
void EachPixel(const Frame& f, Pixel pixel)
{
    for (int y = 0; y < f.h; ++y) {
        const unsigned char* s = f.SrcRow(y);
        unsigned char* d = f.DstRow(y);
        for (int x = 0; x < f.w; ++x) pixel(s, f.sx + x, d, f.dx + x);
    }
}

}  // namespace ImgFrame

// The frame of a member of a depth class: f clipped, or return.
#define RASTERLY_FRAME(f)                                                                                              \
    ImgFrame::Frame f;                                                                                                 \
    if (!ImgFrame::Clip(dstOrigin, *src, BitsOf(src), srcRect, *this, GetBits(), f)) return
