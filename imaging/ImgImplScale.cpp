// Scaling between two stores of one depth: Scale on every depth class and
// Scale_BM on 24 and 32 bits. S (the source rectangle) and D (the destination
// rectangle) are clipped each to its own store; the source is not reduced in
// proportion. Filters by depth:
//
//   type        1, 4, 8 bits   16 bits              24, 32 bits
//   NEAREST     nearest        nearest              nearest
//   BILINEAR    nearest        area, linear         Scale_BM (bilinear)
//   BICUBIC     nearest        area, cubic          area, cubic
//   other       nearest        area, linear         area, linear
//
// Channels: a 16-bit word is red (w >> 7) & F8, green (w >> 2) & F8, blue
// (w & 1F) << 3; 24 bits three bytes; 32 bits four (alpha scaled like a colour).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CubicWeight.h"
#include "ImgFrame.h"

namespace {

using namespace ImgFrame;

// S (sx, sy, sw, sh) in the source and D (dx, dy, dw, dh) in the destination.
struct ScaleFrame {
    const unsigned char* srcBits;
    int srcBytes;
    unsigned char* dstBits;
    int dstBytes;
    int sx, sy, sw, sh, dx, dy, dw, dh;

    const unsigned char* SrcRow(int y) const { return srcBits + static_cast<std::ptrdiff_t>(y) * srcBytes; }
    unsigned char* DstRow(int y) const { return dstBits + static_cast<std::ptrdiff_t>(y) * dstBytes; }
};

// r clipped to (0, 0, width, height) into x, y, w, h; false when empty.
bool ClipTo(const CRect& r, int width, int height, int& x, int& y, int& w, int& h)
{
    const long long l = std::max<long long>(r.left, 0), t = std::max<long long>(r.top, 0);
    const long long rr = std::min<long long>(r.right, width), b = std::min<long long>(r.bottom, height);
    if (rr <= l || b <= t) return false;
    x = static_cast<int>(l);
    y = static_cast<int>(t);
    w = static_cast<int>(rr - l);
    h = static_cast<int>(b - t);
    return true;
}

bool ClipScale(const CRect& dst, const ImgImpl& src, const unsigned char* srcBits, const CRect& srcRect,
               const ImgImpl& to, unsigned char* dstBits, ScaleFrame& f)
{
    f.srcBits = srcBits;
    f.srcBytes = src.GetBytesPerLine();
    f.dstBits = dstBits;
    f.dstBytes = to.GetBytesPerLine();
    return ClipTo(srcRect, src.GetWidth(), src.GetHeight(), f.sx, f.sy, f.sw, f.sh) &&
           ClipTo(dst, to.GetWidth(), to.GetHeight(), f.dx, f.dy, f.dw, f.dh);
}

// The source index of destination index i: (sn / 2 + i * sn) / dn, in 64
// bits (i * sn passes 2^31 on wide images).
int NearestIndex(int i, int sn, int dn)
{
    return static_cast<int>((static_cast<std::int64_t>(sn / 2) + static_cast<std::int64_t>(i) * sn) / dn);
}

// Copies pixel sx of row s into pixel dx of row d.
template <int Bits>
void CopyPixel(const unsigned char* s, int sx, unsigned char* d, int dx)
{
    if constexpr (Bits <= 4) {
        Put<Bits>(d, dx, IndexAt<Bits>(s, sx));
    } else {
        constexpr int n = Bits / 8;
        std::memcpy(d + static_cast<std::ptrdiff_t>(dx) * n, s + static_cast<std::ptrdiff_t>(sx) * n, n);
    }
}

template <int Bits>
void Nearest(const ScaleFrame& f)
{
    std::vector<int> cols(static_cast<size_t>(f.dw));
    for (int i = 0; i < f.dw; ++i) cols[static_cast<size_t>(i)] = f.sx + NearestIndex(i, f.sw, f.dw);
    int previous = -1;
    for (int j = 0; j < f.dh; ++j) {
        const int y = f.sy + NearestIndex(j, f.sh, f.dh);
        unsigned char* d = f.DstRow(f.dy + j);
        if (y == previous) {
            // The row above again.
            const unsigned char* above = f.DstRow(f.dy + j - 1);
            if constexpr (Bits <= 4) {
                for (int i = 0; i < f.dw; ++i) CopyPixel<Bits>(above, f.dx + i, d, f.dx + i);
            } else {
                constexpr int n = Bits / 8;
                std::memcpy(d + static_cast<std::ptrdiff_t>(f.dx) * n, above + static_cast<std::ptrdiff_t>(f.dx) * n,
                            static_cast<size_t>(f.dw) * n);
            }
            continue;
        }
        previous = y;
        const unsigned char* s = f.SrcRow(y);
        for (int i = 0; i < f.dw; ++i) CopyPixel<Bits>(s, cols[static_cast<size_t>(i)], d, f.dx + i);
    }
}

// The channels of a pixel of 16, 24 or 32 bits.
template <int Bits>
constexpr int kChannels = Bits == 32 ? 4 : 3;

template <int Bits>
void Unpack(const unsigned char* row, int x, int* out)
{
    if constexpr (Bits == 16) {
        const unsigned char* p = row + 2 * static_cast<std::ptrdiff_t>(x);
        const unsigned w = p[0] | unsigned(p[1]) << 8;
        out[0] = static_cast<int>(w >> 7 & 0xF8);
        out[1] = static_cast<int>(w >> 2 & 0xF8);
        out[2] = static_cast<int>((w & 0x1F) << 3);
    } else {
        const unsigned char* p = row + static_cast<std::ptrdiff_t>(x) * (Bits / 8);
        for (int c = 0; c < kChannels<Bits>; ++c) out[c] = p[c];
    }
}

template <int Bits>
void Pack(unsigned char* row, int x, const int* v)
{
    if constexpr (Bits == 16) {
        const unsigned w = (unsigned(v[0]) & 0xF8) << 7 | (unsigned(v[1]) & 0xF8) << 2 | unsigned(v[2]) >> 3;
        unsigned char* p = row + 2 * static_cast<std::ptrdiff_t>(x);
        p[0] = static_cast<unsigned char>(w);
        p[1] = static_cast<unsigned char>(w >> 8);
    } else {
        unsigned char* p = row + static_cast<std::ptrdiff_t>(x) * (Bits / 8);
        for (int c = 0; c < kChannels<Bits>; ++c) p[c] = static_cast<unsigned char>(v[c]);
    }
}

// A value rounded (+ 0.5, truncated) into 0..255.
int Store(double v)
{
    const double r = v + 0.5;
    return r <= 0 ? 0 : r >= 255 ? 255 : static_cast<int>(r);
}

// One segment of the walk along an axis: the source pixel and destination
// pixel it lies in, its length in source units, the fraction at its end
// inside the source pixel, and whether it closes the destination pixel.
struct Segment {
    int src;
    int dst;
    float length;
    float t;
    bool closesDst;
};

// The sn + dn segments of an axis: at each step the nearer of the next
// source boundary F and the next destination boundary G (G first unless it
// lies more than 0.0001 beyond F, or once all dn are passed).
std::vector<Segment> Walk(int sn, int dn)
{
    std::vector<Segment> out(static_cast<size_t>(sn) + static_cast<size_t>(dn));
    long long boundary = 1;  // F
    int k = 0;               // destination boundaries passed
    double previous = 0;
    for (Segment& s : out) {
        const double g = double(sn) * (double(k) + 1) / dn;  // G
        s.src = static_cast<int>(std::min<long long>(boundary - 1, sn - 1));
        s.dst = std::min(k, dn - 1);
        double at;
        // Once D's last boundary is passed only source boundaries remain (G
        // would otherwise run on past D within the tolerance).
        if (k == dn || g > double(boundary) + 0.0001) {
            at = double(boundary);
            s.t = 1;
            s.closesDst = false;
            ++boundary;
        } else {
            at = g;
            s.t = static_cast<float>(g - double(boundary - 1));
            s.closesDst = true;
            ++k;
        }
        s.length = static_cast<float>(at - previous);
        previous = at;
    }
    return out;
}

enum class Interp { None, Linear, Cubic };

// Area averaging of S into D: each destination pixel the weighted sum of the
// segments it covers, each segment's value the source pixel interpolated at
// the segment's end along the axes where D is finer than S. A segment ending
// at its source pixel's edge (t = 1) takes the next pixel as it is: the
// weights are then exactly 0, 1 and 0.
template <int Bits, Interp H, Interp V>
void AreaWith(const ScaleFrame& f, const std::vector<Segment>& hs, const std::vector<Segment>& vs, double scale)
{
    constexpr int C = kChannels<Bits>;
    const size_t nh = hs.size();
    // Per horizontal segment: the offsets of the source pixels before, at,
    // after and two after (clamped to S), and the cubic weights.
    std::vector<int> taps(4 * nh);
    std::vector<double> hw(H == Interp::Cubic ? 4 * nh : 0);
    for (size_t h = 0; h < nh; ++h) {
        for (int k = 0; k < 4; ++k) taps[4 * h + k] = std::clamp(hs[h].src - 1 + k, 0, f.sw - 1) * C;
        if constexpr (H == Interp::Cubic) CubicWeights(hs[h].t, &hw[4 * h]);
    }
    // The source row in channels, and four rows of horizontal values (one per
    // source row r, in slot r % 4) over the horizontal segments.
    std::vector<int> pixels(static_cast<size_t>(f.sw) * C);
    std::vector<double> rows(4 * nh * C);
    int tags[4] = {-1, -1, -1, -1};
    std::vector<float> acc(static_cast<size_t>(f.dw) * C, 0.0f);

    auto row = [&](int r) -> const double* {
        r = std::clamp(r, 0, f.sh - 1);
        double* out = rows.data() + static_cast<size_t>(r & 3) * nh * C;
        if (tags[r & 3] == r) return out;
        tags[r & 3] = r;
        const unsigned char* s = f.SrcRow(f.sy + r);
        for (int x = 0; x < f.sw; ++x) Unpack<Bits>(s, f.sx + x, &pixels[static_cast<size_t>(x) * C]);
        for (size_t h = 0; h < nh; ++h, out += C) {
            const int* p = pixels.data();
            const int* t = &taps[4 * h];
            const float ht = hs[h].t;
            for (int c = 0; c < C; ++c) {
                if (H == Interp::None) {
                    out[c] = p[t[1] + c];
                } else if (ht == 1) {
                    out[c] = p[t[2] + c];
                } else if constexpr (H == Interp::Linear) {
                    out[c] = (1 - ht) * static_cast<float>(p[t[1] + c]) + ht * static_cast<float>(p[t[2] + c]);
                } else if constexpr (H == Interp::Cubic) {
                    const float v = CubicApply(&hw[4 * h], p[t[0] + c], p[t[1] + c], p[t[2] + c], p[t[3] + c]);
                    // Truncated before the vertical cubic.
                    out[c] = V == Interp::Cubic ? static_cast<int>(v) : v;
                }
            }
        }
        return rows.data() + static_cast<size_t>(r & 3) * nh * C;
    };

    std::vector<float> values(nh * C);
    int j = 0;
    for (const Segment& v : vs) {
        // Rows r - 1 .. r + 2 lie in four slots (or share one when clamped
        // to the same row), so the four pointers stay valid together.
        const double* r0 = row(v.src);
        const double* rm = V == Interp::Cubic ? row(v.src - 1) : r0;
        const double* r1 = V != Interp::None ? row(v.src + 1) : r0;
        const double* r2 = V == Interp::Cubic ? row(v.src + 2) : r0;
        const size_t n = nh * C;
        if (V == Interp::None) {
            for (size_t k = 0; k < n; ++k) values[k] = static_cast<float>(r0[k]);
        } else if (v.t == 1) {
            for (size_t k = 0; k < n; ++k) values[k] = static_cast<float>(r1[k]);
        } else if constexpr (V == Interp::Linear) {
            for (size_t k = 0; k < n; ++k) values[k] = static_cast<float>((1 - v.t) * r0[k] + v.t * r1[k]);
        } else if constexpr (V == Interp::Cubic) {
            double vw[4];
            CubicWeights(v.t, vw);
            for (size_t k = 0; k < n; ++k) values[k] = CubicApply(vw, rm[k], r0[k], r1[k], r2[k]);
        }
        const float* value = values.data();
        for (size_t h = 0; h < nh; ++h, value += C) {
            const float weight = v.length * hs[h].length;
            float* a = &acc[static_cast<size_t>(hs[h].dst) * C];
            for (int c = 0; c < C; ++c) a[c] += weight * value[c];
        }
        if (!v.closesDst || j >= f.dh) continue;
        unsigned char* d = f.DstRow(f.dy + j);
        for (int x = 0; x < f.dw; ++x) {
            int out[4];
            for (int c = 0; c < C; ++c) out[c] = Store(acc[static_cast<size_t>(x) * C + c] * scale);
            Pack<Bits>(d, f.dx + x, out);
        }
        std::fill(acc.begin(), acc.end(), 0.0f);
        ++j;
    }
}

template <int Bits>
void Area(const ScaleFrame& f, bool cubic)
{
    const double fx = double(f.sw) / f.dw, fy = double(f.sh) / f.dh;
    const std::vector<Segment> hs = Walk(f.sw, f.dw);
    const std::vector<Segment> vs = Walk(f.sh, f.dh);
    const double scale = 1 / (fx * fy);
    const bool across = fx < 1, down = fy < 1;
    if (!across && !down) return AreaWith<Bits, Interp::None, Interp::None>(f, hs, vs, scale);
    if (cubic) {
        if (across && down) return AreaWith<Bits, Interp::Cubic, Interp::Cubic>(f, hs, vs, scale);
        if (across) return AreaWith<Bits, Interp::Cubic, Interp::None>(f, hs, vs, scale);
        return AreaWith<Bits, Interp::None, Interp::Cubic>(f, hs, vs, scale);
    }
    if (across && down) return AreaWith<Bits, Interp::Linear, Interp::Linear>(f, hs, vs, scale);
    if (across) return AreaWith<Bits, Interp::Linear, Interp::None>(f, hs, vs, scale);
    AreaWith<Bits, Interp::None, Interp::Linear>(f, hs, vs, scale);
}

// The two source pixels and weights of a destination index in bilinear
// scaling: h = sn (i + 0.5) / dn - 0.5 kept within [0.0001, sn - 1.0001];
// a single source pixel is both neighbours.
struct Tap {
    int i0, i1;
    float w0, w1;
};

std::vector<Tap> Taps(int sn, int dn)
{
    std::vector<Tap> out(static_cast<size_t>(dn));
    for (int i = 0; i < dn; ++i) {
        Tap& t = out[static_cast<size_t>(i)];
        if (sn == 1) {
            t = Tap{0, 0, 1, 0};
            continue;
        }
        double h = double(sn) * (i + 0.5) / dn - 0.5;
        h = std::min(std::max(h, 0.0001), sn - 1 - 0.0001);
        const int m = static_cast<int>(h);
        t = Tap{m, m + 1, static_cast<float>(m + 1 - h), static_cast<float>(h - m)};
    }
    return out;
}

template <int Bits>
void Bilinear(const ScaleFrame& f)
{
    constexpr int C = Bits / 8;
    const std::vector<Tap> cols = Taps(f.sw, f.dw);
    const std::vector<Tap> rows = Taps(f.sh, f.dh);
    const size_t n = static_cast<size_t>(f.dw) * C;
    std::vector<float> buffer(2 * n);
    float* upper = buffer.data();
    float* lower = buffer.data() + n;
    int upperRow = -1, lowerRow = -1;

    auto across = [&](int r, float* out) {
        const unsigned char* s = f.SrcRow(f.sy + r) + static_cast<std::ptrdiff_t>(f.sx) * C;
        for (int i = 0; i < f.dw; ++i) {
            const Tap t = cols[static_cast<size_t>(i)];
            const unsigned char* p0 = s + static_cast<std::ptrdiff_t>(t.i0) * C;
            const unsigned char* p1 = s + static_cast<std::ptrdiff_t>(t.i1) * C;
            float* o = out + static_cast<size_t>(i) * C;
            for (int c = 0; c < C; ++c) o[c] = p0[c] * t.w0 + p1[c] * t.w1;
        }
    };

    for (int j = 0; j < f.dh; ++j) {
        const Tap& t = rows[static_cast<size_t>(j)];
        if (t.i0 != upperRow) {
            if (t.i0 == lowerRow) {
                std::swap(upper, lower);
                upperRow = lowerRow;
                lowerRow = -1;
            } else {
                across(t.i0, upper);
                upperRow = t.i0;
            }
        }
        if (t.i1 != lowerRow) {
            across(t.i1, lower);
            lowerRow = t.i1;
        }
        unsigned char* d = f.DstRow(f.dy + j) + static_cast<std::ptrdiff_t>(f.dx) * C;
        const float w0 = t.w0, w1 = t.w1;
        const float* u = upper;
        const float* l = lower;
        for (size_t k = 0; k < n; ++k) {
            const float v = std::min(std::max(u[k] * w0 + l[k] * w1 + 0.5f, 0.0f), 255.0f);
            d[k] = static_cast<unsigned char>(static_cast<int>(v));
        }
    }
}

}  // namespace

// The frame of a scaling member (sources of another depth change nothing).
#define RASTERLY_SCALE_FRAME(Bits, f)                                                                                  \
    if (src->GetBitsPerPixel() != (Bits)) return;                                                                      \
    ScaleFrame f;                                                                                                      \
    if (!ClipScale(dst, *src, BitsOf(src), srcRect, *this, GetBits(), f)) return

void ImgImpl1::Scale(const CRect& dst, ImgImpl* src, const CRect& srcRect, Scale::Type)
{
    RASTERLY_SCALE_FRAME(1, f);
    Nearest<1>(f);
}

void ImgImpl4::Scale(const CRect& dst, ImgImpl* src, const CRect& srcRect, Scale::Type)
{
    RASTERLY_SCALE_FRAME(4, f);
    Nearest<4>(f);
}

void ImgImpl8::Scale(const CRect& dst, ImgImpl* src, const CRect& srcRect, Scale::Type)
{
    RASTERLY_SCALE_FRAME(8, f);
    Nearest<8>(f);
}

void ImgImpl16::Scale(const CRect& dst, ImgImpl* src, const CRect& srcRect, Scale::Type type)
{
    RASTERLY_SCALE_FRAME(16, f);
    if (type == Scale::NEAREST) return Nearest<16>(f);
    Area<16>(f, type == Scale::BICUBIC);
}

void ImgImpl24::Scale(const CRect& dst, ImgImpl* src, const CRect& srcRect, Scale::Type type)
{
    if (type == Scale::BILINEAR) return Scale_BM(dst, src, srcRect);
    RASTERLY_SCALE_FRAME(24, f);
    if (type == Scale::NEAREST) return Nearest<24>(f);
    Area<24>(f, type == Scale::BICUBIC);
}

void ImgImpl32::Scale(const CRect& dst, ImgImpl* src, const CRect& srcRect, Scale::Type type)
{
    if (type == Scale::BILINEAR) return Scale_BM(dst, src, srcRect);
    RASTERLY_SCALE_FRAME(32, f);
    if (type == Scale::NEAREST) return Nearest<32>(f);
    Area<32>(f, type == Scale::BICUBIC);
}

void ImgImpl24::Scale_BM(const CRect& dst, ImgImpl* src, const CRect& srcRect)
{
    RASTERLY_SCALE_FRAME(24, f);
    Bilinear<24>(f);
}

void ImgImpl32::Scale_BM(const CRect& dst, ImgImpl* src, const CRect& srcRect)
{
    RASTERLY_SCALE_FRAME(32, f);
    Bilinear<32>(f);
}

#undef RASTERLY_SCALE_FRAME
