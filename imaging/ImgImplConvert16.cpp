// Conversions into 16, 24 and 32 bits per pixel: the CopyBitsN members of
// ImgImpl16, ImgImpl24 and ImgImpl32. A 32-bit destination keeps its alpha
// bytes except when a 32-bit source is copied without blending.
//
// Transparency by source depth (t not COPAQUE): 1 bit leaves index 1 out, 4
// and 8 bits the index of t's low 4 or 8 bits, 16 bits the word of t read as a COLORREF, 24 bits
// the pixels whose bytes are those of t in memory order; a 32-bit source is
// blended by its alpha instead.
#include <cstring>
#include <vector>

#include "ColorsOptions.h"
#include "FloydSteinberg.h"
#include "ImgFrame.h"

namespace {

using namespace ImgFrame;

unsigned WordAt(const unsigned char* p) { return p[0] | unsigned(p[1]) << 8; }

void PutWord(unsigned char* p, unsigned w)
{
    p[0] = static_cast<unsigned char>(w);
    p[1] = static_cast<unsigned char>(w >> 8);
}

// Blue, green and red bytes to a word, by truncation.
unsigned Reduce(unsigned blue, unsigned green, unsigned red)
{
    return (red & 0xF8) << 7 | (green & 0xF8) << 2 | blue >> 3;
}

// A word to blue, green and red bytes (the low 3 bits of each are 0).
void Expand(unsigned w, unsigned char* bgr)
{
    bgr[0] = static_cast<unsigned char>(w << 3);
    bgr[1] = static_cast<unsigned char>(w >> 2 & 0xF8);
    bgr[2] = static_cast<unsigned char>(w >> 7 & 0xF8);
}

// Writes blue, green and red into pixel x of a 16-, 24- or 32-bit row (the
// alpha byte of a 32-bit pixel is kept).
template <int DstBits>
void PutColour(unsigned char* row, int x, const unsigned char* bgr)
{
    unsigned char* p = row + static_cast<std::ptrdiff_t>(x) * (DstBits / 8);
    if constexpr (DstBits == 16) {
        PutWord(p, Reduce(bgr[0], bgr[1], bgr[2]));
    } else {
        p[0] = bgr[0];
        p[1] = bgr[1];
        p[2] = bgr[2];
    }
}

// Each row of S copied as a block.
void CopyRows(const Frame& f, int bytesPerPixel)
{
    const size_t n = static_cast<size_t>(f.w) * static_cast<size_t>(bytesPerPixel);
    for (int y = 0; y < f.h; ++y)
        std::memmove(f.DstRow(y) + static_cast<std::ptrdiff_t>(f.dx) * bytesPerPixel,
                     f.SrcRow(y) + static_cast<std::ptrdiff_t>(f.sx) * bytesPerPixel, n);
}

// A palettised source through its palette turned into destination colours;
// index 1 of a 1-bit source, or the index of t's low 4 or 8 bits, left out.
template <int SrcBits, int DstBits>
void FromIndexed(const Frame& f, const RGBQUAD* palette, DWORD transparent)
{
    constexpr int entries = 1 << SrcBits;
    unsigned char table[entries][3];
    for (int i = 0; i < entries; ++i) {
        table[i][0] = palette[i].rgbBlue;
        table[i][1] = palette[i].rgbGreen;
        table[i][2] = palette[i].rgbRed;
    }
    const bool keyed = transparent != kImgOpaque;
    const unsigned key = SrcBits == 1 ? 1 : transparent & (entries - 1);
    EachPixel(f, [&](const unsigned char* s, int sx, unsigned char* d, int dx) {
        const unsigned index = IndexAt<SrcBits>(s, sx);
        if (!keyed || index != key) PutColour<DstBits>(d, dx, table[index]);
    });
}

// A 16-bit source: words copied into 16 bits, expanded into 24 and 32.
template <int DstBits>
void From16(const Frame& f, DWORD transparent)
{
    const bool keyed = transparent != kImgOpaque;
    const unsigned key = Key16(transparent);
    if constexpr (DstBits == 16) {
        if (!keyed) return CopyRows(f, 2);
        EachPixel(f, [&](const unsigned char* s, int sx, unsigned char* d, int dx) {
            const unsigned w = WordAt(s + 2 * static_cast<std::ptrdiff_t>(sx));
            if (w != key) PutWord(d + 2 * static_cast<std::ptrdiff_t>(dx), w);
        });
    } else {
        EachPixel(f, [&](const unsigned char* s, int sx, unsigned char* d, int dx) {
            const unsigned w = WordAt(s + 2 * static_cast<std::ptrdiff_t>(sx));
            if (keyed && w == key) return;
            unsigned char bgr[3];
            Expand(w, bgr);
            PutColour<DstBits>(d, dx, bgr);
        });
    }
}

// Floyd-Steinberg diffusion into 16 bits. channels(source row, source x,
// destination pixel, bgr) gives the pixel's blue, green and red bytes and
// false when the pixel is left out (its error is diffused all the same).
template <class Channels>
void Diffuse16(const Frame& f, Channels channels)
{
    const short* range = FloydSteinberg::_rangeArray + 256;
    const int* limit = FloydSteinberg::_errorLimit + 255;
    const short* share1 = FloydSteinberg::_error1 + 511;
    const short* share2 = FloydSteinberg::_error2 + 511;
    const short* share3 = FloydSteinberg::_error3 + 511;
    const short* share4 = FloydSteinberg::_error4 + 511;

    // Blue, green, red of the current row and of the next; entry x + 1 is
    // column x, entries 0 and w + 1 are guards.
    const size_t n = static_cast<size_t>(f.w) + 2;
    std::vector<int> rows(6 * n, 0);
    int* cur[3] = {rows.data(), rows.data() + n, rows.data() + 2 * n};
    int* next[3] = {rows.data() + 3 * n, rows.data() + 4 * n, rows.data() + 5 * n};

    for (int y = 0; y < f.h; ++y) {
        const unsigned char* s = f.SrcRow(y);
        unsigned char* d = f.DstRow(y);
        const bool forward = ((f.dy + y) & 1) == 0;
        const int step = forward ? 1 : -1;
        for (int c = 0; c < 3; ++c) {
            if (forward)
                next[c][0] = next[c][1] = 0;
            else
                next[c][f.w] = next[c][f.w + 1] = 0;
        }
        for (int k = 0; k < f.w; ++k) {
            const int x = forward ? k : f.w - 1 - k;
            unsigned char* out = d + 2 * static_cast<std::ptrdiff_t>(f.dx + x);
            unsigned char bgr[3];
            const bool write = channels(s, f.sx + x, out, bgr);
            unsigned char kept[3];
            for (int c = 0; c < 3; ++c) {
                int* curC = cur[c] + 1;
                int* nextC = next[c] + 1;
                const int v = range[bgr[c] + limit[curC[x]]];
                kept[c] = static_cast<unsigned char>(v & 0xF8);
                const int e = v & 7;
                curC[x + step] += share1[e];
                nextC[x - step] += share2[e];
                nextC[x] += share3[e];
                nextC[x + step] = share4[e];
            }
            if (write) PutWord(out, Reduce(kept[0], kept[1], kept[2]));
        }
        for (int c = 0; c < 3; ++c) std::swap(cur[c], next[c]);
    }
}

// Reduction into 16 bits by the options' method: truncation (no options or
// CLOSEST), diffusion, or nothing.
template <class Channels>
void Reduce16(const Frame& f, const ColorsOptions* options, Channels channels)
{
    const int method = options ? options->GetMethod() : ColorsOptions::CLOSEST;
    if (method == ColorsOptions::CLOSEST) {
        EachPixel(f, [&](const unsigned char* s, int sx, unsigned char* d, int dx) {
            unsigned char* out = d + 2 * static_cast<std::ptrdiff_t>(dx);
            unsigned char bgr[3];
            if (channels(s, sx, out, bgr)) PutWord(out, Reduce(bgr[0], bgr[1], bgr[2]));
        });
    } else if (method == ColorsOptions::FLOYD_STEINBERG) {
        Diffuse16(f, channels);
    }
}

// A 24-bit source.
template <int DstBits>
void From24(const Frame& f, DWORD transparent, const ColorsOptions* options)
{
    const bool keyed = transparent != kImgOpaque;
    const unsigned char kb = static_cast<unsigned char>(transparent), kg = static_cast<unsigned char>(transparent >> 8),
                        kr = static_cast<unsigned char>(transparent >> 16);
    auto leftOut = [&](const unsigned char* p) { return keyed && p[0] == kb && p[1] == kg && p[2] == kr; };
    if constexpr (DstBits == 16) {
        Reduce16(f, options, [&](const unsigned char* s, int sx, unsigned char*, unsigned char* bgr) {
            const unsigned char* p = s + 3 * static_cast<std::ptrdiff_t>(sx);
            std::memcpy(bgr, p, 3);
            return !leftOut(p);
        });
    } else {
        if (DstBits == 24 && !keyed) return CopyRows(f, 3);
        EachPixel(f, [&](const unsigned char* s, int sx, unsigned char* d, int dx) {
            const unsigned char* p = s + 3 * static_cast<std::ptrdiff_t>(sx);
            if (!leftOut(p)) PutColour<DstBits>(d, dx, p);
        });
    }
}

// A 32-bit source: copied (a 32-bit destination takes the alpha too) or, with
// a transparent colour, blended by its alpha over the destination colour.
template <int DstBits>
void From32(const Frame& f, DWORD transparent, const ColorsOptions* options)
{
    const bool blend = transparent != kImgOpaque;
    if constexpr (DstBits == 16) {
        Reduce16(f, options, [&](const unsigned char* s, int sx, unsigned char* out, unsigned char* bgr) {
            const unsigned char* p = s + 4 * static_cast<std::ptrdiff_t>(sx);
            if (blend) {
                unsigned char under[3];
                Expand(WordAt(out), under);
                for (int c = 0; c < 3; ++c) bgr[c] = Blend(p[c], under[c], p[3]);
            } else {
                std::memcpy(bgr, p, 3);
            }
            return true;
        });
    } else {
        if (DstBits == 32 && !blend) return CopyRows(f, 4);
        for (int y = 0; y < f.h; ++y) {
            const unsigned char* s = f.SrcRow(y) + 4 * static_cast<std::ptrdiff_t>(f.sx);
            unsigned char* d = f.DstRow(y) + static_cast<std::ptrdiff_t>(f.dx) * (DstBits / 8);
            if (blend) {
                for (int x = 0; x < f.w; ++x, s += 4, d += DstBits / 8) {
                    const unsigned a = s[3];
                    d[0] = Blend(s[0], d[0], a);
                    d[1] = Blend(s[1], d[1], a);
                    d[2] = Blend(s[2], d[2], a);
                }
            } else {
                for (int x = 0; x < f.w; ++x, s += 4, d += DstBits / 8) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                }
            }
        }
    }
}

}  // namespace

// The six members of a destination depth.
#define RASTERLY_COPY_INTO(Class, DstBits)                                                                             \
    void Class::CopyBits1(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,              \
                          ColorsOptions*)                                                                              \
    {                                                                                                                  \
        RASTERLY_FRAME(f);                                                                                             \
        FromIndexed<1, DstBits>(f, src->GetPalette(), transparent);                                                    \
    }                                                                                                                  \
    void Class::CopyBits4(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,              \
                          ColorsOptions*)                                                                              \
    {                                                                                                                  \
        RASTERLY_FRAME(f);                                                                                             \
        FromIndexed<4, DstBits>(f, src->GetPalette(), transparent);                                                    \
    }                                                                                                                  \
    void Class::CopyBits8(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,              \
                          ColorsOptions*)                                                                              \
    {                                                                                                                  \
        RASTERLY_FRAME(f);                                                                                             \
        FromIndexed<8, DstBits>(f, src->GetPalette(), transparent);                                                    \
    }                                                                                                                  \
    void Class::CopyBits16(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,             \
                           ColorsOptions*)                                                                             \
    {                                                                                                                  \
        RASTERLY_FRAME(f);                                                                                             \
        From16<DstBits>(f, transparent);                                                                               \
    }                                                                                                                  \
    void Class::CopyBits24(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,             \
                           ColorsOptions* options)                                                                     \
    {                                                                                                                  \
        RASTERLY_FRAME(f);                                                                                             \
        From24<DstBits>(f, transparent, options);                                                                      \
    }                                                                                                                  \
    void Class::CopyBits32(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,             \
                           ColorsOptions* options)                                                                     \
    {                                                                                                                  \
        RASTERLY_FRAME(f);                                                                                             \
        From32<DstBits>(f, transparent, options);                                                                      \
    }

RASTERLY_COPY_INTO(ImgImpl16, 16)
RASTERLY_COPY_INTO(ImgImpl24, 24)
RASTERLY_COPY_INTO(ImgImpl32, 32)

#undef RASTERLY_COPY_INTO
