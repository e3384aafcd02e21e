// Raster operations between two stores of one depth: the LogicalCopyBits
// members. Each destination unit (bit, nibble, byte, the whole 16-bit word,
// the three colour bytes of a 24- or 32-bit pixel) takes op(s, d); a 32-bit
// pixel's alpha byte never changes. The destination's transparent colour t
// skips source pixels as the conversions leave them out (none at 1 bit); at
// 32 bits it blends the result over the destination by the source alpha.
#include <cstdint>
#include <cstring>

#include "ImgFrame.h"

namespace {

using namespace ImgFrame;

// Calls body with the operation of the code; false for a code outside the table.
template <class Body>
bool WithOp(DWORD rop, Body body)
{
    // Each case passes its own lambda type, so body must take a generic op. An unlisted code calls
    // nothing, and the LogicalCopyBits members leave the destination unchanged.
    switch (rop) {
    case SRCCOPY: body([](unsigned s, unsigned) { return s; }); return true;
    case SRCPAINT: body([](unsigned s, unsigned d) { return s | d; }); return true;
    case SRCAND: body([](unsigned s, unsigned d) { return s & d; }); return true;
    case SRCINVERT: body([](unsigned s, unsigned d) { return s ^ d; }); return true;
    case SRCERASE: body([](unsigned s, unsigned d) { return s & ~d; }); return true;
    // Complemented results set bits above the unit. For example, ~0x0F is 0xFFFFFFF0, so every
    // caller masks or narrows the result.
    case NOTSRCCOPY: body([](unsigned s, unsigned) { return ~s; }); return true;
    case NOTSRCERASE: body([](unsigned s, unsigned d) { return ~s & ~d; }); return true;
    case MERGEPAINT: body([](unsigned s, unsigned d) { return ~s | d; }); return true;
    case DSTINVERT: body([](unsigned, unsigned d) { return ~d; }); return true;
    default: return false;
    }
}

// Every byte of S's rows combined into D's (no pixel skipped).
template <class Op>
void Bytes(const Frame& f, int bytesPerPixel, Op op)
{
    // Bytes per frame row. For example, 10 pixels at 3 bytes give 30.
    const size_t n = static_cast<size_t>(f.w) * static_cast<size_t>(bytesPerPixel);
    for (int y = 0; y < f.h; ++y) {
        const unsigned char* s = f.SrcRow(y) + static_cast<std::ptrdiff_t>(f.sx) * bytesPerPixel;
        unsigned char* d = f.DstRow(y) + static_cast<std::ptrdiff_t>(f.dx) * bytesPerPixel;
        // The cast to unsigned char keeps only the low 8 bits of the op result.
        for (size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(op(s[i], d[i]));
    }
}

// Indices of 1 and 4 bits, unit by unit.
template <int Bits, class Op>
void Indices(const Frame& f, bool keyed, DWORD t, Op op)
{
    // The mask is 1 at 1 bit and 0xF at 4 bits.
    constexpr unsigned mask = (1u << Bits) - 1;
    EachPixel(f, [&](const unsigned char* s, int sx, unsigned char* d, int dx) {
        const unsigned sv = IndexAt<Bits>(s, sx);
        // The key is cut to the unit width: t = 0x12 at 4 bits skips index 2.
        if (keyed && sv == (t & mask)) return;
        Put<Bits>(d, dx, op(sv, IndexAt<Bits>(d, dx)) & mask);
    });
}

template <class Op>
void Pixels8(const Frame& f, DWORD t, Op op)
{
    // When t is opaque, whole rows are combined byte by byte with no per-pixel test.
    if (t == kImgOpaque) return Bytes(f, 1, op);
    EachPixel(f, [&](const unsigned char* s, int sx, unsigned char* d, int dx) {
        // The byte is compared with the whole of t, so a t above 255 skips no pixel.
        if (s[sx] != t) d[dx] = static_cast<unsigned char>(op(s[sx], d[dx]));
    });
}

template <class Op>
void Pixels16(const Frame& f, DWORD t, Op op)
{
    if (t == kImgOpaque) return Bytes(f, 2, op);
    const unsigned key = Key16(t);
    EachPixel(f, [&](const unsigned char* s, int sx, unsigned char* d, int dx) {
        const unsigned char* p = s + 2 * static_cast<std::ptrdiff_t>(sx);
        unsigned char* q = d + 2 * static_cast<std::ptrdiff_t>(dx);
        // Reads the 16-bit word with its low byte first, and writes it back the same way.
        const unsigned sw = p[0] | unsigned(p[1]) << 8;
        if (sw == key) return;
        const unsigned r = op(sw, q[0] | unsigned(q[1]) << 8);
        q[0] = static_cast<unsigned char>(r);
        q[1] = static_cast<unsigned char>(r >> 8);
    });
}

template <class Op>
void Pixels24(const Frame& f, DWORD t, Op op)
{
    if (t == kImgOpaque) return Bytes(f, 3, op);
    // The low byte of t is blue, matching the B, G, R byte order of the pixel. t = 0x00FF0000 keys
    // pure red.
    const unsigned char kb = static_cast<unsigned char>(t), kg = static_cast<unsigned char>(t >> 8),
                        kr = static_cast<unsigned char>(t >> 16);
    EachPixel(f, [&](const unsigned char* s, int sx, unsigned char* d, int dx) {
        const unsigned char* p = s + 3 * static_cast<std::ptrdiff_t>(sx);
        if (p[0] == kb && p[1] == kg && p[2] == kr) return;
        unsigned char* q = d + 3 * static_cast<std::ptrdiff_t>(dx);
        for (int c = 0; c < 3; ++c) q[c] = static_cast<unsigned char>(op(p[c], q[c]));
    });
}

template <class Op>
void Pixels32(const Frame& f, DWORD t, Op op)
{
    // At 32 bits t is never compared with pixels; any value other than kImgOpaque switches to
    // blending.
    const bool blend = t != kImgOpaque;
    for (int y = 0; y < f.h; ++y) {
        const unsigned char* s = f.SrcRow(y) + 4 * static_cast<std::ptrdiff_t>(f.sx);
        unsigned char* d = f.DstRow(y) + 4 * static_cast<std::ptrdiff_t>(f.dx);
        // Only bytes 0 to 2 are written, each blended between the op result and the old byte by
        // the source alpha s[3].
        if (blend) {
            for (int x = 0; x < f.w; ++x, s += 4, d += 4)
                for (int c = 0; c < 3; ++c) d[c] = Blend(op(s[c], d[c]) & 0xFF, d[c], s[3]);
        } else {
            for (int x = 0; x < f.w; ++x, s += 4, d += 4) {
                std::uint32_t sv, dv;
                std::memcpy(&sv, s, 4);
                std::memcpy(&dv, d, 4);
                // Worked example with op = ~s and s = 0x80102030: the result 0x7FEFDFCF is masked
                // to 0x00EFDFCF, and the destination's own alpha is put back.
                dv = (op(sv, dv) & 0x00FFFFFFu) | (dv & 0xFF000000u);
                std::memcpy(d, &dv, 4);
            }
        }
    }
}

}  // namespace

// The frame and the operation of a member, or return.
#define RASTERLY_ROP(Bits, body)                                                                                       \
    if (src->GetBitsPerPixel() != (Bits)) return;                                                                      \
    RASTERLY_FRAME(f);                                                                                                 \
    WithOp(rop, [&](auto op) { body; })

// The 1-bit depth has no key, so transparent is ignored.
void ImgImpl1::LogicalCopyBits(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD, DWORD rop)
{
    // A source of another depth returns with the destination unchanged.
    RASTERLY_ROP(1, Indices<1>(f, false, 0, op));
}

void ImgImpl4::LogicalCopyBits(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                               DWORD rop)
{
    // Keying is on only when transparent differs from kImgOpaque.
    RASTERLY_ROP(4, Indices<4>(f, transparent != kImgOpaque, transparent, op));
}

void ImgImpl8::LogicalCopyBits(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                               DWORD rop)
{
    // The 8-, 16- and 24-bit helpers decide between the plain byte path and keyed pixels
    // themselves.
    RASTERLY_ROP(8, Pixels8(f, transparent, op));
}

void ImgImpl16::LogicalCopyBits(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                                DWORD rop)
{
    RASTERLY_ROP(16, Pixels16(f, transparent, op));
}

void ImgImpl24::LogicalCopyBits(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                                DWORD rop)
{
    RASTERLY_ROP(24, Pixels24(f, transparent, op));
}

void ImgImpl32::LogicalCopyBits(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                                DWORD rop)
{
    RASTERLY_ROP(32, Pixels32(f, transparent, op));
}

#undef RASTERLY_ROP
