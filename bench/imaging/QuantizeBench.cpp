// Colour reduction of a 1024 x 768 photo-like 24-bit image: the 256-colour
// median cut (ours) beside libimagequant's quantiser (ref, default speed, its
// own OpenMP threads); the conversion into 8 bits by nearest colour (ours,
// through the cached inverse map) and by Floyd-Steinberg beside
// libimagequant's remap onto the same 256 colours (liq_write_remapped_image,
// dithering off and on, the image handed over each time). Before timing, the
// errors of ours, of an exact search and of libimagequant are printed, and
// ours must stay near the exact search's. Ours and the reference are timed in
// turns over rounds.
#include <libimagequant.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ColorsOptions.h"
#include "Img.h"
#include "ImgIterator.h"
#include "Quantize.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kPixels = double(kWidth) * kHeight;

// Smooth gradients, soft shapes and a little noise.
const Img& Photo()
{
    static std::unique_ptr<Img> img;
    if (img) return *img;
    img = std::make_unique<Img>(kWidth, kHeight, 24, false);
    ImgIterator it(*img);
    std::uint32_t seed = 2024;
    int y = 0;
    do {
        unsigned char* p = it.GetRow();
        for (int x = 0; x < kWidth; ++x) {
            const double u = double(x) / kWidth, v = double(y) / kHeight;
            double r = 60 + 150 * u + 30 * std::sin(9 * v + 3 * u);
            double g = 90 + 100 * v + 40 * std::cos(7 * u - 2 * v);
            double b = 140 + 90 * std::sin(5 * (u + v)) - 60 * u * v;
            const double dx = u - 0.35, dy = v - 0.55;
            if (dx * dx + dy * dy < 0.04) r += 70 * (1 - (dx * dx + dy * dy) / 0.04), g -= 40, b -= 50;
            seed = seed * 1664525u + 1013904223u;
            const double noise = double(seed >> 28) - 7.5;
            auto clamp = [](double c) { return static_cast<unsigned char>(c < 0 ? 0 : c > 255 ? 255 : c); };
            p[3 * x] = clamp(b + noise);
            p[3 * x + 1] = clamp(g + noise);
            p[3 * x + 2] = clamp(r + noise);
        }
        ++y;
    } while (it.NextRow());
    return *img;
}

const std::vector<unsigned char>& PhotoRGBA()
{
    static std::vector<unsigned char> rgba;
    if (!rgba.empty()) return rgba;
    Img copy(Photo());
    ImgIterator it(copy);
    do {
        const unsigned char* p = it.GetRow();
        for (int x = 0; x < kWidth; ++x, p += 3) rgba.insert(rgba.end(), {p[2], p[1], p[0], 255});
    } while (it.NextRow());
    return rgba;
}

// The colour map of our median cut.
const ColorsOptions& OurMap()
{
    static std::unique_ptr<ColorsOptions> options;
    if (!options) {
        options = std::make_unique<ColorsOptions>();
        BENCH_EXPECT(options->SetCMap(Photo(), 256, Quantize::MEDIAN_CUT, nullptr, nullptr), "median cut refused");
    }
    return *options;
}

double SquaredError(const unsigned char* bgr, const RGBQUAD& c)
{
    const double b = bgr[0] - c.rgbBlue, g = bgr[1] - c.rgbGreen, r = bgr[2] - c.rgbRed;
    return b * b + g * g + r * r;
}

// Mean squared error of an 8-bit image against the photo.
double MeanError(Img& indexed, const RGBQUAD* map)
{
    Img photo(Photo());
    ImgIterator a(photo), b(indexed);
    double sum = 0;
    do {
        for (int x = 0; x < kWidth; ++x) sum += SquaredError(a.GetRow() + 3 * x, map[b.GetRow()[x]]);
    } while (a.NextRow() && b.NextRow());
    return sum / kPixels;
}

// Mean absolute difference of 8 x 8 block averages (all channels) against the
// photo: what diffusion keeps.
double BlockError(Img& indexed, const RGBQUAD* map)
{
    Img photo(Photo());
    double sum = 0;
    int blocks = 0;
    ImgIterator a(photo), b(indexed);
    for (int by = 0; by < kHeight; by += 8)
        for (int bx = 0; bx < kWidth; bx += 8) {
            double diff[3] = {0, 0, 0};
            for (int y = by; y < by + 8; ++y) {
                a.SetY(y), b.SetY(y);
                for (int x = bx; x < bx + 8; ++x) {
                    const unsigned char* p = a.GetRow() + 3 * x;
                    const RGBQUAD& c = map[b.GetRow()[x]];
                    diff[0] += p[0] - c.rgbBlue, diff[1] += p[1] - c.rgbGreen, diff[2] += p[2] - c.rgbRed;
                }
            }
            sum += (std::fabs(diff[0]) + std::fabs(diff[1]) + std::fabs(diff[2])) / 64 / 3;
            ++blocks;
        }
    return sum / blocks;
}

struct LiqResult {
    double meanError = 0;
};

// libimagequant's 256 colours and, without dithering, its remap.
LiqResult RunLiq(bool measure)
{
    LiqResult out;
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, 256);
    liq_image* image = liq_image_create_rgba(attr, PhotoRGBA().data(), kWidth, kHeight, 0);
    liq_result* result = nullptr;
    if (liq_image_quantize(image, attr, &result) != LIQ_OK) BenchMismatch("libimagequant failed");
    if (measure && result) {
        liq_set_dithering_level(result, 0);
        std::vector<unsigned char> indices(static_cast<size_t>(kPixels));
        liq_write_remapped_image(result, image, indices.data(), indices.size());
        const liq_palette* palette = liq_get_palette(result);
        const std::vector<unsigned char>& rgba = PhotoRGBA();
        double sum = 0;
        for (size_t i = 0; i < indices.size(); ++i) {
            const liq_color& c = palette->entries[indices[i]];
            const double r = rgba[4 * i] - c.r, g = rgba[4 * i + 1] - c.g, b = rgba[4 * i + 2] - c.b;
            sum += r * r + g * g + b * b;
        }
        out.meanError = sum / kPixels;
    }
    if (result) liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attr);
    return out;
}

// The plain nearest entry: all entries searched, squared distance.
int PlainNearest(const RGBQUAD* map, int count, int blue, int green, int red)
{
    int best = 0, bestDist = 0x7FFFFFFF;
    for (int i = 0; i < count; ++i) {
        const int b = blue - map[i].rgbBlue, g = green - map[i].rgbGreen, r = red - map[i].rgbRed;
        const int d = b * b + g * g + r * r;
        if (d < bestDist) bestDist = d, best = i;
    }
    return best;
}

void PlainClosest(const Img& src, Img& dst, const RGBQUAD* map)
{
    Img& s = const_cast<Img&>(src);
    ImgIterator a(s), b(dst);
    do {
        const unsigned char* p = a.GetRow();
        unsigned char* q = b.GetRow();
        for (int x = 0; x < kWidth; ++x, p += 3)
            q[x] = static_cast<unsigned char>(PlainNearest(map, 256, p[0], p[1], p[2]));
    } while (a.NextRow() && b.NextRow());
}

// Plain Floyd-Steinberg: left to right, errors in floats, 7/16 3/16 5/16 1/16.
void PlainDiffusion(const Img& src, Img& dst, const RGBQUAD* map)
{
    Img& s = const_cast<Img&>(src);
    std::vector<float> cur(3 * (kWidth + 2)), next(3 * (kWidth + 2));
    ImgIterator a(s), b(dst);
    do {
        std::fill(next.begin(), next.end(), 0.0f);
        const unsigned char* p = a.GetRow();
        unsigned char* q = b.GetRow();
        for (int x = 0; x < kWidth; ++x) {
            int v[3];
            for (int c = 0; c < 3; ++c) {
                const float f = p[3 * x + c] + cur[3 * (x + 1) + c];
                v[c] = f < 0 ? 0 : f > 255 ? 255 : static_cast<int>(f + 0.5f);
            }
            const int index = PlainNearest(map, 256, v[0], v[1], v[2]);
            q[x] = static_cast<unsigned char>(index);
            const int got[3] = {map[index].rgbBlue, map[index].rgbGreen, map[index].rgbRed};
            for (int c = 0; c < 3; ++c) {
                const float e = float(v[c] - got[c]);
                cur[3 * (x + 2) + c] += e * 7 / 16;
                next[3 * x + c] += e * 3 / 16;
                next[3 * (x + 1) + c] += e * 5 / 16;
                next[3 * (x + 2) + c] += e * 1 / 16;
            }
        }
        std::swap(cur, next);
    } while (a.NextRow() && b.NextRow());
}

// libimagequant holding our 256 colours as its palette, so that its remap
// maps onto the same colours as ours.
struct LiqFixed {
    liq_attr* attr = nullptr;
    liq_image* image = nullptr;
    liq_result* result = nullptr;
    LiqFixed()
    {
        attr = liq_attr_create();
        liq_set_max_colors(attr, 256);
        image = liq_image_create_rgba(attr, PhotoRGBA().data(), kWidth, kHeight, 0);
        const RGBQUAD* map = OurMap().GetPalette();
        for (int i = 0; i < 256; ++i)
            liq_image_add_fixed_color(image, liq_color{map[i].rgbRed, map[i].rgbGreen, map[i].rgbBlue, 255});
        if (liq_image_quantize(image, attr, &result) != LIQ_OK) BenchMismatch("libimagequant refuses the fixed palette");
    }
    ~LiqFixed()
    {
        if (result) liq_result_destroy(result);
        liq_image_destroy(image);
        liq_attr_destroy(attr);
    }
    // The photo remapped into indices of the palette; dithering 0 or 1.
    void Remap(float dithering, std::vector<unsigned char>& indices)
    {
        liq_set_dithering_level(result, dithering);
        liq_image* input = liq_image_create_rgba(attr, PhotoRGBA().data(), kWidth, kHeight, 0);
        indices.resize(static_cast<size_t>(kPixels));
        if (liq_write_remapped_image(result, input, indices.data(), indices.size()) != LIQ_OK)
            BenchMismatch("libimagequant's remap failed");
        liq_image_destroy(input);
    }
};

BenchRounds MedianCutRounds()
{
    Img mapped(kWidth, kHeight, 8, false);
    auto options = std::make_unique<ColorsOptions>(OurMap());
    mapped.CopyBits(Photo(), options.get());
    const double ours = MeanError(mapped, options->GetPalette());
    const double theirs = RunLiq(true).meanError;
    BENCH_EXPECT(ours <= 2 * theirs,
                 "median cut error " + std::to_string(ours) + " beyond twice libimagequant's " + std::to_string(theirs));
    std::printf("median cut: mean squared error %.1f, libimagequant %.1f\n", ours, theirs);
    auto q = std::make_unique<Quantize>();
    return TimeRounds([&] { return BenchSeconds([&] { q->Init(Photo(), 256, Quantize::MEDIAN_CUT, nullptr, nullptr); }); },
                      [&] { return BenchSeconds([] { RunLiq(false); }); });
}

// Method 0: nearest colour, 1: Floyd-Steinberg, against libimagequant's remap
// onto the same palette, dithering off and on. The options keep their cache
// across rounds, as a caller converting several images does; 2 is nearest
// colour with the colour map set again (the cache emptied) each time.
BenchRounds Into8Rounds(int which)
{
    const bool cold = which == 2;
    const auto method = static_cast<ColorsOptions::Method>(cold ? 0 : which);
    auto options = std::make_unique<ColorsOptions>(method);
    BENCH_EXPECT(options->SetCMap(OurMap().GetPalette(), 256), "colour map refused");
    Img dst(kWidth, kHeight, 8, false), plain(kWidth, kHeight, 8, false);
    dst.CopyBits(Photo(), options.get());
    LiqFixed liq;
    std::vector<unsigned char> indices;
    liq.Remap(method == ColorsOptions::CLOSEST ? 0.0f : 1.0f, indices);
    const liq_palette* palette = liq_get_palette(liq.result);
    BENCH_EXPECT(palette && palette->count == 256, "libimagequant keeps the 256 colours");
    // Its indices as an image of our palette's entries, for the same error measures.
    Img theirs(kWidth, kHeight, 8, false);
    {
        std::vector<int> entry(256, 0);
        const RGBQUAD* map = options->GetPalette();
        for (unsigned i = 0; palette && i < palette->count; ++i)
            for (int k = 0; k < 256; ++k)
                if (map[k].rgbRed == palette->entries[i].r && map[k].rgbGreen == palette->entries[i].g &&
                    map[k].rgbBlue == palette->entries[i].b) {
                    entry[i] = k;
                    break;
                }
        // Rows of the RGBA copy go top-down in the order the photo's iterator gives them.
        ImgIterator it(theirs);
        size_t at = 0;
        do {
            for (int x = 0; x < kWidth; ++x) it.GetRow()[x] = static_cast<unsigned char>(entry[indices[at++]]);
        } while (it.NextRow());
    }
    const RGBQUAD* map = options->GetPalette();
    if (method == ColorsOptions::CLOSEST) {
        PlainClosest(Photo(), plain, map);
        const double ours = MeanError(dst, map), exact = MeanError(plain, map), liqError = MeanError(theirs, map);
        BENCH_EXPECT(ours <= exact * 1.1, "nearest colour error " + std::to_string(ours) + " vs " + std::to_string(exact));
        std::printf("nearest colour: mean squared error %.1f, exact search %.1f, libimagequant %.1f\n", ours, exact,
                    liqError);
    } else {
        PlainDiffusion(Photo(), plain, map);
        const double ours = BlockError(dst, map), exact = BlockError(plain, map), liqError = BlockError(theirs, map);
        BENCH_EXPECT(ours <= 2.0 && ours <= exact * 2 + 0.5,
                     "diffusion block error " + std::to_string(ours) + " vs " + std::to_string(exact));
        std::printf("Floyd-Steinberg: 8x8 block error %.2f, plain %.2f, libimagequant %.2f\n", ours, exact, liqError);
    }
    const float dithering = method == ColorsOptions::CLOSEST ? 0.0f : 1.0f;
    return TimeRounds(
        [&] {
            return BenchSeconds([&] {
                if (cold) (void)options->SetCMap(OurMap().GetPalette(), 256);
                dst.CopyBits(Photo(), options.get());
            });
        },
        [&] { return BenchSeconds([&] { liq.Remap(dithering, indices); }); });
}

const bool kRegistered = [] {
    RegisterRounds("median cut 256 colours 1024x768", 0, MedianCutRounds);
    RegisterRounds("24 into 8 bits nearest 1024x768 (liq remap, no dithering)", 0, [] { return Into8Rounds(0); });
    RegisterRounds("24 into 8 bits Floyd-Steinberg 1024x768 (liq remap, dithering)", 0, [] { return Into8Rounds(1); });
    RegisterRounds("24 into 8 bits nearest, cache emptied 1024x768 (liq remap)", 0, [] { return Into8Rounds(2); });
    return true;
}();

}  // namespace
