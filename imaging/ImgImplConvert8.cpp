// Conversions into 1, 4 and 8 bits per pixel: the CopyBitsN members of
// ImgImpl1, ImgImpl4 and ImgImpl8. A palettised destination keeps its own
// palette; only indices are written.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ColorsOptions.h"
#include "FloydSteinberg.h"
#include "ImgFrame.h"

namespace {

using namespace ImgFrame;

// Every pixel of S to D through index(row, x), skipping those left out when keyed.
template <int SrcBits, int DstBits, class Index>
void MapPixels(const Frame& f, bool keyed, DWORD t, Index index)
{
    // Destination column f.dx + x takes source column f.sx + x, row by row through the frame's
    // rows.
    for (int y = 0; y < f.h; ++y) {
        const unsigned char* s = f.SrcRow(y);
        unsigned char* d = f.DstRow(y);
        for (int x = 0; x < f.w; ++x) {
            const int sx = f.sx + x;
            // Left-out pixels are skipped before index is called, so a cached palette lookup is
            // never made for them and their destination pixel keeps its value.
            if (keyed && LeftOut<SrcBits>(s, sx, t)) continue;
            Put<DstBits>(d, f.dx + x, index(s, sx));
        }
    }
}

// Floyd-Steinberg error diffusion against the options' colour map, rows in a
// serpentine that starts left to right on an even destination row.
template <int SrcBits, int DstBits>
void Diffuse(const Frame& f, const RGBQUAD* srcPalette, bool keyed, DWORD t, const ColorsOptions& options)
{
    // The offsets let each table be indexed by a signed value. limit takes the error carried to a
    // pixel, range takes a channel plus that limited error, and the four share tables take the
    // signed difference from the chosen map colour.
    const short* range = FloydSteinberg::_rangeArray + 256;
    const int* limit = FloydSteinberg::_errorLimit + 255;
    const short* share1 = FloydSteinberg::_error1 + 511;
    const short* share2 = FloydSteinberg::_error2 + 511;
    const short* share3 = FloydSteinberg::_error3 + 511;
    const short* share4 = FloydSteinberg::_error4 + 511;
    // The error is measured against this map. It must have an entry for every index GetIndex can
    // return.
    const RGBQUAD* cmap = options.GetPalette();

    // Entry x + 1 is the pixel at offset x; entries 0 and w + 1 are guards.
    const size_t n = static_cast<size_t>(f.w) + 2;
    // Six rows of w + 2 ints hold red, green and blue error for the current and the next row. The
    // vector starts at zero, so the first row carries no error.
    std::vector<int> rows(6 * n, 0);
    int* cur[3] = {rows.data(), rows.data() + n, rows.data() + 2 * n};
    int* next[3] = {rows.data() + 3 * n, rows.data() + 4 * n, rows.data() + 5 * n};

    for (int y = 0; y < f.h; ++y) {
        const unsigned char* s = f.SrcRow(y);
        unsigned char* d = f.DstRow(y);
        const bool forward = ((f.dy + y) & 1) == 0;
        // x + step is always the next pixel to be visited in this row, so the share added there is
        // picked up by that pixel's own lookup.
        const int step = forward ? 1 : -1;
        // Only the two entries that a row's first pixel adds into need clearing. Going forward,
        // pixel 0 adds into entries 0 and 1 and assigns entry 2. Going backward, pixel w - 1 adds
        // into entries w + 1 and w. Every other entry is first written by the assignment of an
        // earlier pixel in the row.
        for (int c = 0; c < 3; ++c) {
            if (forward)
                next[c][0] = next[c][1] = 0;
            else
                next[c][f.w] = next[c][f.w + 1] = 0;
        }
        int* curR = cur[0] + 1;
        int* curG = cur[1] + 1;
        int* curB = cur[2] + 1;
        int* nextR = next[0] + 1;
        int* nextG = next[1] + 1;
        int* nextB = next[2] + 1;
        for (int k = 0; k < f.w; ++k) {
            const int x = forward ? k : f.w - 1 - k;
            const int sx = f.sx + x;
            int red, green, blue;
            ColourAt<SrcBits>(s, sx, srcPalette, red, green, blue);
            const int vr = range[red + limit[curR[x]]];
            const int vg = range[green + limit[curG[x]]];
            const int vb = range[blue + limit[curB[x]]];
            // The adjusted colour picks the map entry, and that entry's index is what gets
            // written.
            const unsigned index =
                options.GetIndex(static_cast<short>(vr), static_cast<short>(vg), static_cast<short>(vb));
            // A left-out pixel is still matched and its error still spread, so its neighbours
            // dither as if it had been drawn.
            if (!keyed || !LeftOut<SrcBits>(s, sx, t)) Put<DstBits>(d, f.dx + x, index);
            const RGBQUAD& q = cmap[index];
            // The error is the adjusted colour minus the map colour, so it can be negative. For
            // example, an adjusted red of 100 matched to an entry with red 96 leaves er = 4.
            const int er = vr - q.rgbRed, eg = vg - q.rgbGreen, eb = vb - q.rgbBlue;
            curR[x + step] += share1[er];
            nextR[x - step] += share2[er];
            nextR[x] += share3[er];
            // The cell diagonally ahead on the next row has not been touched yet in this row, so
            // it is assigned rather than added to. This is what clears the stale values left from
            // two rows earlier.
            nextR[x + step] = share4[er];
            curG[x + step] += share1[eg];
            nextG[x - step] += share2[eg];
            nextG[x] += share3[eg];
            nextG[x + step] = share4[eg];
            curB[x + step] += share1[eb];
            nextB[x - step] += share2[eb];
            nextB[x] += share3[eb];
            nextB[x + step] = share4[eb];
        }
        // After the swap, the filled next row becomes current, and the old current row is reused
        // for the following row and overwritten as described above.
        for (int c = 0; c < 3; ++c) std::swap(cur[c], next[c]);
    }
}

// A conversion through the options: nearest colour (palettised sources
// through cindex, the caller's cached GetCIndex) or error diffusion; another
// method writes nothing.
template <int SrcBits, int DstBits, class CIndex>
void Convert(const Frame& f, const RGBQUAD* srcPalette, DWORD transparent, const ColorsOptions& options, CIndex cindex)
{
    const bool keyed = transparent != kImgOpaque;
    switch (options.GetMethod()) {
    case ColorsOptions::CLOSEST:
        // Palettised sources go through cindex, which looks each palette entry up at most once per
        // call. Direct sources hand their pixel bytes to the options' GetIndex16, GetIndex24 or
        // GetIndex32.
        if constexpr (SrcBits <= 8) {
            MapPixels<SrcBits, DstBits>(f, keyed, transparent, [&](const unsigned char* row, int x) {
                return cindex(IndexAt<SrcBits>(row, x));
            });
        } else {
            MapPixels<SrcBits, DstBits>(f, keyed, transparent, [&](const unsigned char* row, int x) -> unsigned {
                const unsigned char* p = PixelAt<SrcBits>(row, x);
                if constexpr (SrcBits == 16) return options.GetIndex16(p);
                else if constexpr (SrcBits == 24) return options.GetIndex24(p);
                else return options.GetIndex32(p);
            });
        }
        break;
    // The diffusion reads colours through the source palette and the options' map, so cindex is
    // not used here.
    case ColorsOptions::FLOYD_STEINBERG: Diffuse<SrcBits, DstBits>(f, srcPalette, keyed, transparent, options); break;
    // Any other method leaves the destination unchanged.
    default: break;
    }
}

// No cached look-up: the direct-colour sources.
struct NoCIndex {
    // Convert calls cindex only for sources of 8 bits or fewer, so this is never called for the
    // direct sources it is passed with.
    unsigned operator()(unsigned) const { return 0; }
};

// A 1-bit mask of the source: 0 where the transparency rule of its depth
// matches (applied even to COPAQUE; a 32-bit source by its alpha), else 1.
template <int SrcBits>
void Mask(const Frame& f, DWORD transparent)
{
    // keyed is false, so every pixel of the frame is written, either 0 or 1.
    MapPixels<SrcBits, 1>(f, false, transparent, [&](const unsigned char* row, int x) -> unsigned {
        return LeftOut<SrcBits>(row, x, transparent) ? 0 : 1;
    });
}

// The destination entry nearest (sum of channel differences, lowest index on
// a tie) to each of a 1-bit source's two colours; index 1 is left out when
// keyed.
template <int DstBits>
void NearestOf1(const Frame& f, const RGBQUAD* srcPalette, const RGBQUAD* dstPalette, DWORD transparent)
{
    // With a 4-bit grey ramp (0, 16, ..., 224, 255) and a black and white source palette, black
    // has distance 0 at index 0 and white has distance 0 at index 15, so the pixels map to indices
    // 0 and 15.
    constexpr int entries = 1 << DstBits;
    unsigned found[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        // Starting at the largest int means the first entry always becomes the first candidate.
        int best = 0x7FFFFFFF;
        for (int i = 0; i < entries; ++i) {
            const int dist = std::abs(dstPalette[i].rgbRed - srcPalette[c].rgbRed) +
                             std::abs(dstPalette[i].rgbGreen - srcPalette[c].rgbGreen) +
                             std::abs(dstPalette[i].rgbBlue - srcPalette[c].rgbBlue);
            if (dist < best) {
                best = dist;
                found[c] = static_cast<unsigned>(i);
            }
        }
    }
    // When keyed, a 1-bit source leaves out its index 1, so those destination pixels keep their
    // value.
    MapPixels<1, DstBits>(f, transparent != kImgOpaque, transparent,
                          [&](const unsigned char* row, int x) { return found[IndexAt<1>(row, x)]; });
}

// Indices copied as they are (pixels whose index is transparent left out).
template <int Bits>
void CopyIndices(const Frame& f, DWORD transparent)
{
    // Only 8-bit indices fill whole bytes, so only they can be moved a row at a time. 4-bit pixels
    // may start at odd columns and go nibble by nibble through Put.
    if (Bits == 8 && transparent == kImgOpaque) {
        for (int y = 0; y < f.h; ++y) std::memmove(f.DstRow(y) + f.dx, f.SrcRow(y) + f.sx, static_cast<size_t>(f.w));
        return;
    }
    MapPixels<Bits, Bits>(f, transparent != kImgOpaque, transparent, [](const unsigned char* row, int x) {
        return IndexAt<Bits>(row, x);
    });
}

// The members whose options are required.
void Require(const ColorsOptions* options)
{
    if (!options) throw ImgException(6);
}

}  // namespace

// 0xFFFF marks an entry not yet looked up. The first call for an index stores the options' answer,
// and later calls return the stored value cut to a byte.
unsigned char ImgImpl::GetCIndex(unsigned char index, ImgImpl& src, ColorsOptions& options, unsigned short* cache)
{
    if (cache[index] == 0xFFFF) cache[index] = options.GetIndex(src.GetColors()[index]);
    return static_cast<unsigned char>(cache[index]);
}

// A conversion of a palettised source through the options, with the call's
// GetCIndex cache.
#define RASTERLY_CONVERT_INDEXED(SrcBits, DstBits)                                                               \
    do {                                                                                                         \
        unsigned short cache[1 << (SrcBits)];                                                                    \
        std::fill(std::begin(cache), std::end(cache), static_cast<unsigned short>(0xFFFF));                      \
        Convert<SrcBits, DstBits>(f, src->GetPalette(), transparent, *options, [&](unsigned index) -> unsigned { \
            return GetCIndex(static_cast<unsigned char>(index), *src, *options, cache);                          \
        });                                                                                                      \
    } while (0)

// Direct sources have no palette, so null and a lookup that is never called are passed.
#define RASTERLY_CONVERT_DIRECT(SrcBits, DstBits)                                                                      \
    Convert<SrcBits, DstBits>(f, nullptr, transparent, *options, NoCIndex{})

// The members of a 4- or 8-bit destination for the direct-colour sources:
// options required.
#define RASTERLY_DIRECT_INTO(Class, DstBits)                                                                          \
    void Class::CopyBits16(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,             \
                           ColorsOptions* options)                                                                     \
    {                                                                                                                  \
        Require(options);                                                                                              \
        RASTERLY_FRAME(f);                                                                                             \
        RASTERLY_CONVERT_DIRECT(16, DstBits);                                                                          \
    }                                                                                                                  \
    void Class::CopyBits24(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,             \
                           ColorsOptions* options)                                                                     \
    {                                                                                                                  \
        Require(options);                                                                                              \
        RASTERLY_FRAME(f);                                                                                             \
        RASTERLY_CONVERT_DIRECT(24, DstBits);                                                                          \
    }                                                                                                                  \
    void Class::CopyBits32(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,             \
                           ColorsOptions* options)                                                                     \
    {                                                                                                                  \
        Require(options);                                                                                              \
        RASTERLY_FRAME(f);                                                                                             \
        RASTERLY_CONVERT_DIRECT(32, DstBits);                                                                          \
    }

// Into 1 bit: without options a mask of the source.

void ImgImpl1::CopyBits1(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD, ColorsOptions*)
{
    // Transparency and options are ignored here, and every bit of the frame is copied as it is.
    RASTERLY_FRAME(f);
    MapPixels<1, 1>(f, false, 0, [](const unsigned char* row, int x) { return IndexAt<1>(row, x); });
}

void ImgImpl1::CopyBits4(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                         ColorsOptions* options)
{
    RASTERLY_FRAME(f);
    // Without options the result is a mask, and the transparency rule applies even when
    // transparent is COPAQUE.
    if (!options) return Mask<4>(f, transparent);
    // With options, each of the 16 source entries is matched at most once through the cache.
    RASTERLY_CONVERT_INDEXED(4, 1);
}

void ImgImpl1::CopyBits8(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                         ColorsOptions* options)
{
    RASTERLY_FRAME(f);
    if (!options) return Mask<8>(f, transparent);
    RASTERLY_CONVERT_INDEXED(8, 1);
}

void ImgImpl1::CopyBits16(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                          ColorsOptions* options)
{
    RASTERLY_FRAME(f);
    // The same choice applies for the direct sources: without options a mask of the source, with
    // them a conversion through the options.
    if (!options) return Mask<16>(f, transparent);
    RASTERLY_CONVERT_DIRECT(16, 1);
}

void ImgImpl1::CopyBits24(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                          ColorsOptions* options)
{
    RASTERLY_FRAME(f);
    if (!options) return Mask<24>(f, transparent);
    RASTERLY_CONVERT_DIRECT(24, 1);
}

void ImgImpl1::CopyBits32(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                          ColorsOptions* options)
{
    RASTERLY_FRAME(f);
    if (!options) return Mask<32>(f, transparent);
    RASTERLY_CONVERT_DIRECT(32, 1);
}

// Into 4 bits: options required but for 1-bit sources (never consulted) and
// 4-bit ones (indices copied without).

void ImgImpl4::CopyBits1(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent, ColorsOptions*)
{
    RASTERLY_FRAME(f);
    // The destination's own palette is searched, and the options are never read.
    NearestOf1<4>(f, src->GetPalette(), GetColors(), transparent);
}

void ImgImpl4::CopyBits4(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                         ColorsOptions* options)
{
    RASTERLY_FRAME(f);
    // Without options the 4-bit indices are copied unchanged, which makes sense only if both
    // palettes agree.
    if (!options) return CopyIndices<4>(f, transparent);
    RASTERLY_CONVERT_INDEXED(4, 4);
}

void ImgImpl4::CopyBits8(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                         ColorsOptions* options)
{
    // The check comes before the frame is made, so a missing options object throws before any
    // pixel is touched.
    Require(options);
    RASTERLY_FRAME(f);
    RASTERLY_CONVERT_INDEXED(8, 4);
}

// The 16-, 24- and 32-bit sources of a 4-bit destination, each requiring options.
RASTERLY_DIRECT_INTO(ImgImpl4, 4)

// Into 8 bits: likewise, with 8-bit sources copied without options.

void ImgImpl8::CopyBits1(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent, ColorsOptions*)
{
    RASTERLY_FRAME(f);
    NearestOf1<8>(f, src->GetPalette(), GetColors(), transparent);
}

void ImgImpl8::CopyBits4(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                         ColorsOptions* options)
{
    Require(options);
    RASTERLY_FRAME(f);
    RASTERLY_CONVERT_INDEXED(4, 8);
}

void ImgImpl8::CopyBits8(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                         ColorsOptions* options)
{
    RASTERLY_FRAME(f);
    // Without options the 8-bit indices are copied, and a whole row at a time when opaque.
    if (!options) return CopyIndices<8>(f, transparent);
    RASTERLY_CONVERT_INDEXED(8, 8);
}

// The direct-colour sources of an 8-bit destination, each requiring options.
RASTERLY_DIRECT_INTO(ImgImpl8, 8)

#undef RASTERLY_DIRECT_INTO
#undef RASTERLY_CONVERT_DIRECT
#undef RASTERLY_CONVERT_INDEXED
