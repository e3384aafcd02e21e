// Scaling, raster operations and alpha conversion of Rasterly beside the
// references a user would pick: 1024 x 768 sources, 1600 x 1200 destinations.
//
//   nearest neighbour (24 bits)      plain loop computing each pixel's source
//   LogicalCopyBits SRCAND (24 bits) plain loop over the bytes
//   Scale_BM (32 bits)               cairo's bilinear filter (pixman)
//   area averaging, cubic (24 bits)  plain transcription: CubicWeight per
//                                    sample and segment, no row cache
//   ImgImpl24::CopyBits32, alpha     plain loop dividing by 255
//
// Scaling reports destination Mpix/s; the copies report source Mpix/s.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CubicWeight.h"
#include "Img.h"
#include "ImgIterator.h"

namespace {

constexpr int kSrcW = 1024, kSrcH = 768, kDstW = 1600, kDstH = 1200;

void Rate(benchmark::State& state, double pixels)
{
    state.counters["Mpix/s"] =
        benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

unsigned char* Row(Img& img, int y)
{
    ImgIterator it(img);
    it.SetY(y);
    return it.GetRow();
}

// A photo-like image: gradients and a little noise (alpha varied at 32 bits).
std::unique_ptr<Img> MakeSource(int bpp)
{
    auto img = std::make_unique<Img>(kSrcW, kSrcH, bpp, false);
    const int n = bpp / 8;
    std::uint32_t seed = 77;
    for (int y = 0; y < kSrcH; ++y) {
        unsigned char* p = Row(*img, y);
        for (int x = 0; x < kSrcW; ++x, p += n) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28) - 8;
            p[0] = static_cast<unsigned char>(std::clamp(x / 4 + noise, 0, 255));
            p[1] = static_cast<unsigned char>(std::clamp(y / 3 + noise, 0, 255));
            p[2] = static_cast<unsigned char>(std::clamp((x + y) / 7 + noise, 0, 255));
            if (n == 4) p[3] = static_cast<unsigned char>(seed >> 16);
        }
    }
    return img;
}

std::unique_ptr<Img> MakeDestination(int bpp, int w, int h)
{
    auto img = std::make_unique<Img>(w, h, bpp, false);
    for (int y = 0; y < h; ++y) {
        unsigned char* p = Row(*img, y);
        for (int i = 0; i < img->GetBytesPerLine(); ++i) p[i] = static_cast<unsigned char>(i * 7 + y);
    }
    return img;
}

bool SameRows(Img& a, Img& b)
{
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(Row(a, y), Row(b, y), static_cast<size_t>(a.GetWidth()) * (a.GetBitsPerPixel() / 8)) != 0)
            return false;
    return true;
}

const CRect kSrcRect(0, 0, kSrcW, kSrcH);
const CRect kDstRect(0, 0, kDstW, kDstH);

// Nearest neighbour ---------------------------------------------------------

void RefNearest(Img& src, Img& dst)
{
    for (int j = 0; j < kDstH; ++j) {
        const int sy = static_cast<int>((std::int64_t(kSrcH / 2) + std::int64_t(j) * kSrcH) / kDstH);
        const unsigned char* s = Row(src, sy);
        unsigned char* d = Row(dst, j);
        for (int i = 0; i < kDstW; ++i) {
            const int sx = static_cast<int>((std::int64_t(kSrcW / 2) + std::int64_t(i) * kSrcW) / kDstW);
            std::memcpy(d + 3 * i, s + 3 * sx, 3);
        }
    }
}

// LogicalCopyBits SRCAND --------------------------------------------------------

void RefAnd(Img& src, Img& dst)
{
    for (int y = 0; y < kSrcH; ++y) {
        const unsigned char* s = Row(src, y);
        unsigned char* d = Row(dst, y);
        for (int i = 0; i < 3 * kSrcW; ++i) d[i] = static_cast<unsigned char>(d[i] & s[i]);
    }
}

// Scale_BM against cairo's bilinear filter ---------------------------------------

// The 32-bit image (alpha 255) scaled by cairo into out (B G R x rows).
struct CairoScale {
    explicit CairoScale(Img& src)
        : from(cairo_image_surface_create_for_data(Row(src, 0), CAIRO_FORMAT_RGB24, kSrcW, kSrcH,
                                                   src.GetBytesPerLine())),
          to(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kDstW, kDstH)),
          cr(cairo_create(to))
    {
        cairo_scale(cr, double(kDstW) / kSrcW, double(kDstH) / kSrcH);
        cairo_set_source_surface(cr, from, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    }
    ~CairoScale()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(to);
        cairo_surface_destroy(from);
    }
    void Run()
    {
        cairo_paint(cr);
        cairo_surface_flush(to);
    }
    cairo_surface_t* from;
    cairo_surface_t* to;
    cairo_t* cr;
};

std::unique_ptr<Img> OpaqueSource()
{
    auto src = MakeSource(32);
    src->SetAlpha(255);
    return src;
}

void OursBilinear(benchmark::State& state)
{
    auto src = OpaqueSource();
    auto dst = MakeDestination(32, kDstW, kDstH);
    dst->Scale(kDstRect, *src, kSrcRect, Scale::BILINEAR);
    {
        // cairo weighs with 7 bits: the colours agree within 2 away from the edges.
        CairoScale cairo(*src);
        cairo.Run();
        const unsigned char* c = cairo_image_surface_get_data(cairo.to);
        const int stride = cairo_image_surface_get_stride(cairo.to);
        int worst = 0;
        for (int y = 1; y < kDstH - 1; ++y)
            for (int x = 1; x < kDstW - 1; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(worst, std::abs(int(Row(*dst, y)[4 * x + ch]) - int(c[y * stride + 4 * x + ch])));
        BENCH_EXPECT(worst <= 2, "Scale_BM differs from cairo's bilinear by " + std::to_string(worst));
    }
    for (auto _ : state) {
        dst->Scale(kDstRect, *src, kSrcRect, Scale::BILINEAR);
        benchmark::ClobberMemory();
    }
    Rate(state, double(kDstW) * kDstH);
}

void RefBilinear(benchmark::State& state)
{
    auto src = OpaqueSource();
    CairoScale cairo(*src);
    for (auto _ : state) {
        cairo.Run();
        benchmark::ClobberMemory();
    }
    Rate(state, double(kDstW) * kDstH);
}

// Area averaging with cubic interpolation --------------------------------------

struct Segment {
    int src, dst;
    float length, t;
    bool closes;
};

std::vector<Segment> Walk(int sn, int dn)
{
    std::vector<Segment> out;
    long long f = 1;
    int k = 0;
    double previous = 0;
    for (int n = 0; n < sn + dn; ++n) {
        const double g = double(sn) * (k + 1) / dn;
        Segment s{static_cast<int>(std::min<long long>(f - 1, sn - 1)), std::min(k, dn - 1), 0, 1, false};
        double at;
        if (k == dn || g > double(f) + 0.0001) {
            at = double(f++);
        } else {
            at = g;
            s.t = static_cast<float>(g - double(f - 1));
            s.closes = true;
            ++k;
        }
        s.length = static_cast<float>(at - previous);
        previous = at;
        out.push_back(s);
    }
    return out;
}

// The definition as it reads, sample by sample (both ways interpolated).
void RefCubic(Img& src, Img& dst)
{
    const std::vector<Segment> hs = Walk(kSrcW, kDstW), vs = Walk(kSrcH, kDstH);
    const double scale = 1 / ((double(kSrcW) / kDstW) * (double(kSrcH) / kDstH));
    std::vector<float> acc(static_cast<size_t>(kDstW) * 3, 0.0f);
    std::vector<const unsigned char*> rows;
    for (int y = 0; y < kSrcH; ++y) rows.push_back(Row(src, y));
    auto at = [&](int x, int y, int c) {
        return int(rows[static_cast<size_t>(std::clamp(y, 0, kSrcH - 1))][3 * std::clamp(x, 0, kSrcW - 1) + c]);
    };
    int j = 0;
    for (const Segment& v : vs) {
        for (const Segment& h : hs)
            for (int c = 0; c < 3; ++c) {
                int across[4];
                for (int r = 0; r < 4; ++r) {
                    const int y = v.src - 1 + r;
                    across[r] = static_cast<int>(CubicWeight(h.t, at(h.src - 1, y, c), at(h.src, y, c),
                                                             at(h.src + 1, y, c), at(h.src + 2, y, c)));
                }
                const float value = CubicWeight(v.t, across[0], across[1], across[2], across[3]);
                acc[static_cast<size_t>(h.dst) * 3 + c] += v.length * h.length * value;
            }
        if (!v.closes || j >= kDstH) continue;
        unsigned char* d = Row(dst, j++);
        for (int i = 0; i < 3 * kDstW; ++i) {
            const double r = acc[static_cast<size_t>(i)] * scale + 0.5;
            d[i] = static_cast<unsigned char>(r <= 0 ? 0 : r >= 255 ? 255 : static_cast<int>(r));
        }
        std::fill(acc.begin(), acc.end(), 0.0f);
    }
}

// ImgImpl24::CopyBits32 with alpha -----------------------------------------------

void RefAlpha(Img& src, Img& dst)
{
    for (int y = 0; y < kSrcH; ++y) {
        const unsigned char* s = Row(src, y);
        unsigned char* d = Row(dst, y);
        for (int x = 0; x < kSrcW; ++x, s += 4, d += 3) {
            const unsigned a = s[3];
            for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>((s[c] * a + d[c] * (255 - a) + 127) / 255);
        }
    }
}

// The four operations above beside their plain loops -----------------------------

// An operation of Rasterly and its plain loop on a source of bpp bits into a
// 24-bit destination; pixels is what the rate counts.
struct PlainCase {
    int bpp;
    bool alpha;  // our source uses its alpha
    double pixels;
    void (*ours)(Img& src, Img& dst);
    void (*ref)(Img& src, Img& dst);
    const char* differs;
};

const PlainCase kNearest{24, false, double(kDstW) * kDstH,
                         [](Img& src, Img& dst) { dst.Scale(kDstRect, src, kSrcRect, Scale::NEAREST); }, RefNearest,
                         "nearest neighbour differs from the plain loop"};
const PlainCase kAnd{24, false, double(kSrcW) * kSrcH, [](Img& src, Img& dst) { dst.LogicalCopyBits(src, SRCAND); },
                     RefAnd, "LogicalCopyBits SRCAND differs from the plain loop"};
const PlainCase kCubic{24, false, double(kDstW) * kDstH,
                       [](Img& src, Img& dst) { dst.Scale(kDstRect, src, kSrcRect, Scale::BICUBIC); }, RefCubic,
                       "area averaging (cubic) differs from the plain transcription"};
const PlainCase kAlpha{32, true, double(kSrcW) * kSrcH, [](Img& src, Img& dst) { dst.CopyBits(src, nullptr); },
                       RefAlpha, "CopyBits32 with alpha into 24 bits differs from the plain loop"};

void OursPlain(benchmark::State& state, const PlainCase& c)
{
    auto src = MakeSource(c.bpp);
    if (c.alpha) src->HandleAlpha(true);
    auto dst = MakeDestination(24, kDstW, kDstH), ref = MakeDestination(24, kDstW, kDstH);
    c.ours(*src, *dst);
    c.ref(*src, *ref);
    BENCH_EXPECT(SameRows(*dst, *ref), c.differs);
    for (auto _ : state) {
        c.ours(*src, *dst);
        benchmark::ClobberMemory();
    }
    Rate(state, c.pixels);
}

void RefPlain(benchmark::State& state, const PlainCase& c)
{
    auto src = MakeSource(c.bpp);
    auto dst = MakeDestination(24, kDstW, kDstH);
    for (auto _ : state) {
        c.ref(*src, *dst);
        benchmark::ClobberMemory();
    }
    Rate(state, c.pixels);
}

}  // namespace

BENCHMARK_CAPTURE(OursPlain, nearest, kNearest)->Name("ours/Scale nearest 24 bits 1024x768 to 1600x1200")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RefPlain, nearest, kNearest)->Name("ref/Scale nearest 24 bits 1024x768 to 1600x1200")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursPlain, srcand, kAnd)->Name("ours/LogicalCopyBits SRCAND 24 bits 1024x768")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RefPlain, srcand, kAnd)->Name("ref/LogicalCopyBits SRCAND 24 bits 1024x768")->Unit(benchmark::kMillisecond);
BENCHMARK(OursBilinear)->Name("ours/Scale_BM 32 bits 1024x768 to 1600x1200")->Unit(benchmark::kMillisecond);
BENCHMARK(RefBilinear)->Name("ref/Scale_BM 32 bits 1024x768 to 1600x1200")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursPlain, cubic, kCubic)->Name("ours/Scale area cubic 24 bits 1024x768 to 1600x1200")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RefPlain, cubic, kCubic)->Name("ref/Scale area cubic 24 bits 1024x768 to 1600x1200")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursPlain, alpha, kAlpha)->Name("ours/ImgImpl24::CopyBits32 alpha 1024x768")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RefPlain, alpha, kAlpha)->Name("ref/ImgImpl24::CopyBits32 alpha 1024x768")->Unit(benchmark::kMillisecond);
