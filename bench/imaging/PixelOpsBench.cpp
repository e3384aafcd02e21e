// Scaling, raster operations and alpha conversion of Rasterly beside the
// references a user would pick: 1024 x 768 sources, 1600 x 1200 destinations.
//
//   nearest neighbour (24 bits)      pixman, PIXMAN_FILTER_NEAREST
//   LogicalCopyBits SRCAND (24 bits) plain loop over the bytes (pixman has no AND)
//   Scale_BM (32 bits)               cairo's bilinear filter (pixman)
//   area averaging, cubic (24 bits)  pixman's separable convolution, cubic
//                                    reconstruction and box sampling
//   ImgImpl24::CopyBits32, alpha     pixman OVER from premultiplied a8r8g8b8
//
// Before timing, ours is checked against a plain loop (its definition) and the
// reference's difference from ours is bounded and printed. Ours and the
// reference in turns over rounds.
#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CubicWeight.h"
#include "Img.h"
#include "ImgIterator.h"

namespace {

// The source is enlarged by the same factor both ways: 1600 / 1024 = 1200 / 768 = 1.5625, so each
// destination pixel covers 0.64 x 0.64 source pixels.
constexpr int kSrcW = 1024, kSrcH = 768, kDstW = 1600, kDstH = 1200;

// Builds a fresh ImgIterator on each call and moves it to row y. Several loops therefore fetch row
// pointers once per row, or store them ahead of time, instead of calling this per sample.
unsigned char* Row(Img& img, int y)
{
    ImgIterator it(img);
    it.SetY(y);
    return it.GetRow();
}

// A photo-like image: gradients and a little noise (alpha varied at 32 bits).
std::unique_ptr<Img> MakeSource(int bpp)
{
    // n is the bytes per pixel: 3 or 4. seed >> 28 is 0..15, so noise is -8..7. The three
    // gradients x / 4, y / 3 and (x + y) / 7 reach 255 at the far corner, and the clamp keeps the
    // noisy value in 0..255. At 32 bits the fourth byte takes the low byte of seed >> 16, so alpha
    // varies from pixel to pixel.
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

// Fills every byte of each line, padding included, with (i * 7 + y) truncated to a byte. This
// gives every destination the same non-uniform starting content, so a work that leaves bytes
// untouched, or touches extra ones, shows up in the comparisons.
std::unique_ptr<Img> MakeDestination(int bpp, int w, int h)
{
    auto img = std::make_unique<Img>(w, h, bpp, false);
    for (int y = 0; y < h; ++y) {
        unsigned char* p = Row(*img, y);
        for (int i = 0; i < img->GetBytesPerLine(); ++i) p[i] = static_cast<unsigned char>(i * 7 + y);
    }
    return img;
}

// Compares only width × bytes-per-pixel bytes per row, so line padding is ignored. It reads b with
// a's width, height and depth, so both images must match in these.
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
        // Nearest source row for the centre of destination row j: floor((j + 0.5) * 768 / 1200).
        // For example, j = 1 gives (384 + 768) / 1200 = 0.96, so row 0, and j = 2 gives 1.6, so
        // row 1. The 64-bit product keeps j * kSrcH from overflowing for larger sizes.
        const int sy = static_cast<int>((std::int64_t(kSrcH / 2) + std::int64_t(j) * kSrcH) / kDstH);
        const unsigned char* s = Row(src, sy);
        unsigned char* d = Row(dst, j);
        for (int i = 0; i < kDstW; ++i) {
            // The same centre rule across: i = 2 gives (512 + 2048) / 1600 = 1.6, so source column
            // 1.
            const int sx = static_cast<int>((std::int64_t(kSrcW / 2) + std::int64_t(i) * kSrcW) / kDstW);
            std::memcpy(d + 3 * i, s + 3 * sx, 3);
        }
    }
}

// LogicalCopyBits SRCAND --------------------------------------------------------

void RefAnd(Img& src, Img& dst)
{
    // ANDs only the source-sized 1024 x 768 corner. The rest of the 1600 x 1200 destination keeps
    // its pattern, which is why this case compares only the source's area.
    for (int y = 0; y < kSrcH; ++y) {
        const unsigned char* s = Row(src, y);
        unsigned char* d = Row(dst, y);
        for (int i = 0; i < 3 * kSrcW; ++i) d[i] = static_cast<unsigned char>(d[i] & s[i]);
    }
}

// Scale_BM against cairo's bilinear filter ---------------------------------------

// The 32-bit image (alpha 255) scaled by cairo into out (B G R x rows).
struct CairoScale {
    // Wraps the source's memory from Row(src, 0), using the image's bytes per line as stride,
    // without copying. CAIRO_FORMAT_RGB24 ignores the fourth byte of each pixel.
    explicit CairoScale(Img& src)
        : from(cairo_image_surface_create_for_data(Row(src, 0), CAIRO_FORMAT_RGB24, kSrcW, kSrcH,
                                                   src.GetBytesPerLine())),
          to(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kDstW, kDstH)),
          cr(cairo_create(to))
    {
        // The user-space scale makes the 1024 x 768 source cover the 1600 x 1200 target exactly.
        cairo_scale(cr, double(kDstW) / kSrcW, double(kDstH) / kSrcH);
        cairo_set_source_surface(cr, from, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        // Padding repeats the edge pixels. Without it, samples past the border would blend with
        // transparency and darken the edges.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        // SOURCE replaces the destination rather than blending over whatever the previous round
        // left.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    }
    ~CairoScale()
    {
        // The context is destroyed first because it references the target surface.
        cairo_destroy(cr);
        cairo_surface_destroy(to);
        cairo_surface_destroy(from);
    }
    void Run()
    {
        // The flush completes cairo's drawing before the surface data is read through
        // cairo_image_surface_get_data.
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
    // The alpha is set to 255 so that Scale and cairo, which ignores the fourth byte, start from
    // the same colours.
    src->SetAlpha(255);
    return src;
}

BenchRounds BilinearRounds()
{
    auto src = OpaqueSource();
    auto dst = MakeDestination(32, kDstW, kDstH);
    // One run of ours, so the check below compares finished results.
    dst->Scale(kDstRect, *src, kSrcRect, Scale::BILINEAR);
    CairoScale cairo(*src);
    cairo.Run();
    {
        // cairo weighs with 7 bits: the colours agree within 2 away from the edges.
        const unsigned char* c = cairo_image_surface_get_data(cairo.to);
        const int stride = cairo_image_surface_get_stride(cairo.to);
        int worst = 0;
        // Skips the outermost row and column on each side and compares only the three colour
        // bytes, taking the largest difference over the interior.
        for (int y = 1; y < kDstH - 1; ++y)
            for (int x = 1; x < kDstW - 1; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(worst, std::abs(int(Row(*dst, y)[4 * x + ch]) - int(c[y * stride + 4 * x + ch])));
        BENCH_EXPECT(worst <= 2, "Scale_BM differs from cairo's bilinear by " + std::to_string(worst));
    }
    return TimeRounds([&] { return BenchSeconds([&] { dst->Scale(kDstRect, *src, kSrcRect, Scale::BILINEAR); }); },
                      [&] { return BenchSeconds([&] { cairo.Run(); }); });
}

// Area averaging with cubic interpolation --------------------------------------

struct Segment {
    // src and dst are the source and destination pixel indices a segment lies in. length is its
    // span in source pixels. t is where the segment ends inside its source pixel (1 for a full
    // pixel). closes marks the segment that ends a destination pixel.
    int src, dst;
    float length, t;
    bool closes;
};

// Merges the source boundaries (integers f) with the destination boundaries (g = sn * (k + 1) /
// dn) in ascending order, giving sn + dn segments. For sn = 1024 and dn = 1600, the first segments
// are: [0, 0.64] (src 0, dst 0, t 0.64, closes); [0.64, 1] (src 0, dst 1, t 1); then [1, 1.28]
// (src 1, dst 1, t 0.28, closes).
std::vector<Segment> Walk(int sn, int dn)
{
    std::vector<Segment> out;
    long long f = 1;
    int k = 0;
    double previous = 0;
    for (int n = 0; n < sn + dn; ++n) {
        const double g = double(sn) * (k + 1) / dn;
        // The clamps keep both indices in range on the closing steps, where f or k have reached
        // their last values.
        Segment s{static_cast<int>(std::min<long long>(f - 1, sn - 1)), std::min(k, dn - 1), 0, 1, false};
        double at;
        // Once k reaches dn, or the next destination boundary lies past the next source boundary,
        // the segment ends at f. The 0.0001 margin lets a g that lands on f, or a rounding hair
        // above it, close the destination pixel there. The following step then yields a
        // zero-length segment, which adds nothing.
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
    // Each destination pixel covers 0.64 × 0.64 source pixels, so the area-weighted sum is
    // multiplied by 1 / 0.4096 ≈ 2.44 to give an average.
    const double scale = 1 / ((double(kSrcW) / kDstW) * (double(kSrcH) / kDstH));
    std::vector<float> acc(static_cast<size_t>(kDstW) * 3, 0.0f);
    std::vector<const unsigned char*> rows;
    for (int y = 0; y < kSrcH; ++y) rows.push_back(Row(src, y));
    // Clamped coordinates repeat the edge rows and columns for the neighbours that cubic sampling
    // needs outside the image.
    auto at = [&](int x, int y, int c) {
        return int(rows[static_cast<size_t>(std::clamp(y, 0, kSrcH - 1))][3 * std::clamp(x, 0, kSrcW - 1) + c]);
    };
    int j = 0;
    for (const Segment& v : vs) {
        for (const Segment& h : hs)
            for (int c = 0; c < 3; ++c) {
                int across[4];
                // For each of the four rows around v.src, the four columns around h.src are
                // combined at h.t. Those four results are then combined at v.t. Each segment is
                // sampled once, at its end, and weighted by its area.
                for (int r = 0; r < 4; ++r) {
                    const int y = v.src - 1 + r;
                    across[r] = static_cast<int>(CubicWeight(h.t, at(h.src - 1, y, c), at(h.src, y, c),
                                                             at(h.src + 1, y, c), at(h.src + 2, y, c)));
                }
                const float value = CubicWeight(v.t, across[0], across[1], across[2], across[3]);
                acc[static_cast<size_t>(h.dst) * 3 + c] += v.length * h.length * value;
            }
        // A row of accumulators holds one destination row. It is written out and cleared only when
        // a vertical segment closes a destination row. The j bound keeps the writes within the
        // 1200 rows.
        if (!v.closes || j >= kDstH) continue;
        unsigned char* d = Row(dst, j++);
        for (int i = 0; i < 3 * kDstW; ++i) {
            // Adding 0.5 and truncating rounds to nearest. The checks clamp negative and overlarge
            // cubic results to 0 and 255.
            const double r = acc[static_cast<size_t>(i)] * scale + 0.5;
            d[i] = static_cast<unsigned char>(r <= 0 ? 0 : r >= 255 ? 255 : static_cast<int>(r));
        }
        std::fill(acc.begin(), acc.end(), 0.0f);
    }
}

// ImgImpl24::CopyBits32 with alpha -----------------------------------------------

void RefAlpha(Img& src, Img& dst)
{
    // Blends each source colour over the destination with the source's fourth byte as alpha,
    // rounding to nearest. For example, s = 200, d = 100 and a = 128 give (25600 + 12700 + 127) /
    // 255 = 150. a = 255 gives the source and a = 0 leaves the destination.
    for (int y = 0; y < kSrcH; ++y) {
        const unsigned char* s = Row(src, y);
        unsigned char* d = Row(dst, y);
        for (int x = 0; x < kSrcW; ++x, s += 4, d += 3) {
            const unsigned a = s[3];
            for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>((s[c] * a + d[c] * (255 - a) + 127) / 255);
        }
    }
}

// pixman doing the same work ---------------------------------------------------

pixman_image_t* PixmanOf(Img& img, pixman_format_code_t format)
{
    // Wraps the image's rows from Row(img, 0), with its bytes per line as stride, without copying.
    // pixman reads and writes the Img's own memory.
    return pixman_image_create_bits(format, img.GetWidth(), img.GetHeight(), reinterpret_cast<std::uint32_t*>(Row(img, 0)),
                                    img.GetBytesPerLine());
}

// The source scaled to the destination's size by pixman with a filter.
struct PixmanScale {
    pixman_image_t* src;
    pixman_image_t* dst;
    PixmanScale(Img& from, Img& to, pixman_filter_t filter)
        : src(PixmanOf(from, PIXMAN_r8g8b8)), dst(PixmanOf(to, PIXMAN_r8g8b8))
    {
        // pixman's transform maps destination coordinates to source coordinates, so the factors
        // are source over destination: 0.64 each way.
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kSrcW) / kDstW),
                                    pixman_double_to_fixed(double(kSrcH) / kDstH));
        pixman_image_set_transform(src, &t);
        // Padding repeats edge pixels for samples that fall outside the source.
        pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        if (filter == PIXMAN_FILTER_SEPARABLE_CONVOLUTION) {
            int n = 0;
            // Builds the filter parameters from the 0.64 scale, with cubic reconstruction and box
            // sampling, using 4 subsample bits each way. n receives the number of fixed-point
            // values. pixman_image_set_filter keeps its own copy, so the array is freed right
            // after.
            pixman_fixed_t* params = pixman_filter_create_separable_convolution(
                &n, pixman_double_to_fixed(double(kSrcW) / kDstW), pixman_double_to_fixed(double(kSrcH) / kDstH),
                PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
            pixman_image_set_filter(src, filter, params, n);
            std::free(params);
        } else {
            pixman_image_set_filter(src, filter, nullptr, 0);
        }
    }
    ~PixmanScale()
    {
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    // Fills the whole 1600 x 1200 destination, replacing its bytes.
    void Run() { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kDstW, kDstH); }
};

// The 32-bit source with its colours premultiplied, as pixman holds alpha,
// laid OVER the 24-bit destination.
struct PixmanOver {
    // Holds the pixels src points at. It is declared before src, so it is built before src is
    // created and still exists while src is used.
    std::vector<std::uint32_t> premultiplied;
    pixman_image_t* src;
    pixman_image_t* dst;
    PixmanOver(Img& from, Img& to) : premultiplied(static_cast<size_t>(kSrcW) * kSrcH)
    {
        for (int y = 0; y < kSrcH; ++y) {
            const unsigned char* s = Row(from, y);
            for (int x = 0; x < kSrcW; ++x, s += 4) {
                const unsigned a = s[3];
                // Premultiplies with rounding. For example, c = 200 and a = 128 give (25600 + 127)
                // / 255 = 100.
                auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
                // The source bytes are blue, green, red, alpha. Red goes to bits 16..23 and blue
                // to the low byte, as a8r8g8b8 expects.
                premultiplied[static_cast<size_t>(y) * kSrcW + x] = a << 24 | mul(s[2]) << 16 | mul(s[1]) << 8 | mul(s[0]);
            }
        }
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSrcW, kSrcH, premultiplied.data(), kSrcW * 4);
        dst = PixmanOf(to, PIXMAN_r8g8b8);
    }
    ~PixmanOver()
    {
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    // Composites only the source-sized area, as RefAlpha does.
    void Run() { pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSrcW, kSrcH); }
};

// Mean and largest difference of the samples of two 24-bit images' first w x h pixels.
std::pair<double, int> Difference(Img& a, Img& b, int w, int h)
{
    double sum = 0;
    int most = 0;
    for (int y = 0; y < h; ++y) {
        const unsigned char* p = Row(a, y);
        const unsigned char* q = Row(b, y);
        for (int i = 0; i < 3 * w; ++i) {
            const int d = std::abs(int(p[i]) - int(q[i]));
            sum += d;
            most = std::max(most, d);
        }
    }
    // The mean is taken over 3 × w × h samples, one per colour byte.
    return {sum / (3.0 * w * h), most};
}

// An operation of Rasterly beside its reference on a source of bpp bits into
// a 24-bit destination, in turns. Before timing, ours is checked against the
// plain loop (the definition) and the reference's difference from ours is
// bounded (mean, largest).
enum class Ref { kNearest, kCubic, kAlpha, kPlainAnd };
struct Case {
    // work is the benchmark's name and the label in its messages.
    const char* work;
    int bpp;
    bool alpha;  // our source uses its alpha
    // ours and plain must give identical bytes. meanBound and mostBound limit the reference's mean
    // and largest difference from ours.
    void (*ours)(Img& src, Img& dst);
    void (*plain)(Img& src, Img& dst);
    Ref ref;
    double meanBound;
    int mostBound;
};

BenchRounds CaseRounds(const Case& c)
{
    auto src = MakeSource(c.bpp);
    // The alpha case turns on the source's alpha handling before anything runs, so ours, the plain
    // loop and the timed runs all blend.
    if (c.alpha) src->HandleAlpha(true);
    // Three destinations start from the same pattern: ours writes dst, the plain loop writes
    // plain, and the reference writes theirs.
    auto dst = MakeDestination(24, kDstW, kDstH), plain = MakeDestination(24, kDstW, kDstH),
         theirs = MakeDestination(24, kDstW, kDstH);
    c.ours(*src, *dst);
    c.plain(*src, *plain);
    BENCH_EXPECT(SameRows(*dst, *plain), std::string(c.work) + ": ours differs from the plain loop");
    std::function<void()> run;
    std::unique_ptr<PixmanScale> scale;
    std::unique_ptr<PixmanOver> over;
    // Scaling fills the whole destination. The other works touch only the source-sized corner, so
    // their comparison covers just 1024 x 768.
    const bool scaling = c.ref == Ref::kNearest || c.ref == Ref::kCubic;
    switch (c.ref) {
    case Ref::kNearest:
    case Ref::kCubic:
        scale = std::make_unique<PixmanScale>(
            *src, *theirs, c.ref == Ref::kNearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_SEPARABLE_CONVOLUTION);
        // The lambdas capture scale and over by reference. Both stay alive until this function
        // returns, after the timing.
        run = [&] { scale->Run(); };
        break;
    case Ref::kAlpha:
        over = std::make_unique<PixmanOver>(*src, *theirs);
        run = [&] { over->Run(); };
        break;
    // SRCAND has no pixman counterpart, so the plain loop is also the timed reference.
    case Ref::kPlainAnd: run = [&] { c.plain(*src, *theirs); }; break;
    }
    // One reference run before comparing. theirs has then had exactly one pass.
    run();
    if (c.ref == Ref::kAlpha) {
        // Both laid once over the same destination bytes.
        auto once = MakeDestination(24, kDstW, kDstH);
        c.ours(*src, *once);
        // Compares only the source-sized area.
        auto [mean, most] = Difference(*once, *theirs, kSrcW, kSrcH);
        BENCH_EXPECT(mean <= c.meanBound && most <= c.mostBound,
                     std::string(c.work) + ": pixman differs by " + std::to_string(mean) + " on average, " +
                         std::to_string(most) + " at most");
    } else {
        auto [mean, most] = Difference(*dst, *theirs, scaling ? kDstW : kSrcW, scaling ? kDstH : kSrcH);
        BENCH_EXPECT(mean <= c.meanBound && most <= c.mostBound,
                     std::string(c.work) + ": the reference differs by " + std::to_string(mean) + " on average, " +
                         std::to_string(most) + " at most");
        std::printf("%s: the reference differs by %.3f on average, %d at most\n", c.work, mean, most);
    }
    return TimeRounds([&] { return BenchSeconds([&] { c.ours(*src, *dst); }); }, [&] { return BenchSeconds(run); });
}

// Bounds per work: nearest allows a mean of 1 with any largest difference; AND sets no practical
// bound on the reference, which is the plain loop itself; cubic allows a mean of 4; alpha allows a
// mean of 1 and at most 2.
const Case kCases[] = {
    {"Scale nearest 24 bits 1024x768 to 1600x1200 (pixman)", 24, false,
     [](Img& src, Img& dst) { dst.Scale(kDstRect, src, kSrcRect, Scale::NEAREST); }, RefNearest, Ref::kNearest, 1.0, 255},
    {"LogicalCopyBits SRCAND 24 bits 1024x768 (plain loop: pixman has no AND)", 24, false,
     [](Img& src, Img& dst) { dst.LogicalCopyBits(src, SRCAND); }, RefAnd, Ref::kPlainAnd, 1e9, 255},
    {"Scale area cubic 24 bits 1024x768 to 1600x1200 (pixman)", 24, false,
     [](Img& src, Img& dst) { dst.Scale(kDstRect, src, kSrcRect, Scale::BICUBIC); }, RefCubic, Ref::kCubic, 4.0, 255},
    {"ImgImpl24::CopyBits32 alpha 1024x768 (pixman)", 32, true, [](Img& src, Img& dst) { dst.CopyBits(src, nullptr); },
     RefAlpha, Ref::kAlpha, 1.0, 2},
};

const bool kRegistered = [] {
    // Captures a reference to an element of kCases, which lives as long as the program.
    for (const Case& c : kCases) RegisterRounds(c.work, 0, [&c] { return CaseRounds(c); });
    RegisterRounds("Scale_BM 32 bits 1024x768 to 1600x1200 (cairo bilinear)", 0, BilinearRounds);
    return true;
}();

}  // namespace
