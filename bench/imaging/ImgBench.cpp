// Drawing and pixel walks of Rasterly beside the plain loops a user would
// write: a 1024 x 768 heap image of 8 and of 24 bits drawn (SRCCOPY) into an
// image DC (ours) and converted by a loop into 32-bit B G R x rows; every
// pixel of a 24-bit image written through an ImgIterator24 (ours) and by a
// loop over the rows. Each reports Mpix/s.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CCairoDC.h"
#include "Img.h"
#include "ImgIterator.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kPixels = double(kWidth) * kHeight;

void CountPixels(benchmark::State& state)
{
    state.counters["Mpix/s"] = benchmark::Counter(kPixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// A heap image of the depth with varied pixels (and a coloured palette).
std::unique_ptr<Img> MakeImage(int bpp)
{
    auto img = std::make_unique<Img>(kWidth, kHeight, bpp, false);
    for (int i = 0; i < img->GetNumOfColors(); ++i)
        img->SetPaletteEntry(static_cast<unsigned char>(i), RGB(BYTE(i), BYTE(255 - i), BYTE(i * 7)));
    ImgIterator it(*img);
    std::uint32_t seed = 12345;
    do {
        for (int b = 0; b < img->GetBytesPerLine(); ++b) {
            seed = seed * 1664525u + 1013904223u;
            it.GetRow()[b] = static_cast<unsigned char>(seed >> 24);
        }
    } while (it.NextRow());
    return img;
}

// The reference: the image's rows converted by a loop into 32-bit rows.
void PlainCopy(Img& img, std::vector<std::uint32_t>& out)
{
    const int bpp = img.GetBitsPerPixel();
    std::uint32_t table[256];
    for (int i = 0; i < 256 && bpp == 8; ++i) {
        const RGBQUAD& q = img.GetPalette()[i];
        table[i] = std::uint32_t(q.rgbBlue) | std::uint32_t(q.rgbGreen) << 8 | std::uint32_t(q.rgbRed) << 16;
    }
    ImgIterator it(img);
    std::uint32_t* to = out.data();
    do {
        const unsigned char* from = it.GetRow();
        if (bpp == 8)
            for (int x = 0; x < kWidth; ++x) to[x] = table[from[x]];
        else
            for (int x = 0; x < kWidth; ++x)
                to[x] = std::uint32_t(from[3 * x]) | std::uint32_t(from[3 * x + 1]) << 8 | std::uint32_t(from[3 * x + 2]) << 16;
        to += kWidth;
    } while (it.NextRow());
}

void CheckDraw(int bpp)
{
    static bool checked[33] = {};
    if (checked[bpp]) return;
    checked[bpp] = true;
    std::unique_ptr<Img> img = MakeImage(bpp);
    CCairoDC dc(kWidth, kHeight);
    img->Draw(&dc, 0, 0, SRCCOPY);
    std::vector<std::uint32_t> ref(static_cast<size_t>(kPixels));
    PlainCopy(*img, ref);
    bool same = true;
    for (int y = 0; y < kHeight && same; ++y)
        for (int x = 0; x < kWidth && same; ++x) {
            const std::uint32_t p = ref[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
            same = dc.GetPixel(x, y) == RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
        }
    BENCH_EXPECT(same, "Draw SRCCOPY of " + std::to_string(bpp) + " bits differs from the plain copy");
}

void OursDraw(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    CheckDraw(bpp);
    std::unique_ptr<Img> img = MakeImage(bpp);
    CCairoDC dc(kWidth, kHeight);
    for (auto _ : state) {
        img->Draw(&dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}

void RefDraw(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    std::unique_ptr<Img> img = MakeImage(bpp);
    std::vector<std::uint32_t> out(static_cast<size_t>(kPixels));
    for (auto _ : state) {
        PlainCopy(*img, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}

DWORD ColourOf(int x, int y) { return RGB(BYTE(x), BYTE(y), BYTE(x ^ y)); }

// A walk writing each pixel's position colour gives the bytes a plain loop gives.
void CheckWalk()
{
    Img walked(kWidth, kHeight, 24, false), looped(kWidth, kHeight, 24, false);
    ImgIterator24 walk(walked);
    int x = 0, y = 0;
    for (walk.Reset(); walk.ItOK(); walk.NextStep()) {
        walk.SetPixel(ColourOf(x, y));
        if (++x == kWidth) x = 0, ++y;
    }
    ImgIterator rows(looped);
    y = 0;
    do {
        unsigned char* p = rows.GetRow();
        for (int c = 0; c < kWidth; ++c) {
            const DWORD v = ColourOf(c, y);
            p[3 * c] = GetBValue(v);
            p[3 * c + 1] = GetGValue(v);
            p[3 * c + 2] = GetRValue(v);
        }
        ++y;
    } while (rows.NextRow());
    ImgIterator a(walked), b(looped);
    bool same = true;
    do {
        same = same && std::memcmp(a.GetRow(), b.GetRow(), static_cast<size_t>(walked.GetBytesPerLine())) == 0;
    } while (a.NextRow() && b.NextRow());
    BENCH_EXPECT(same, "ImgIterator24 walk differs from the plain loop");
}

void OursWalk(benchmark::State& state)
{
    CheckWalk();
    Img img(kWidth, kHeight, 24, false);
    ImgIterator24 it(img);
    DWORD value = 0;
    for (auto _ : state) {
        for (it.Reset(); it.ItOK(); it.NextStep()) it.SetPixel(value++);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}

void RefWalk(benchmark::State& state)
{
    Img img(kWidth, kHeight, 24, false);
    ImgIterator rows(img);
    DWORD value = 0;
    for (auto _ : state) {
        rows.Reset();
        do {
            unsigned char* p = rows.GetRow();
            for (int x = 0; x < kWidth; ++x, ++value) {
                p[3 * x] = static_cast<unsigned char>(value >> 16);
                p[3 * x + 1] = static_cast<unsigned char>(value >> 8);
                p[3 * x + 2] = static_cast<unsigned char>(value);
            }
        } while (rows.NextRow());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}

}  // namespace

BENCHMARK(OursDraw)->Name("ours/Draw SRCCOPY 1024x768 heap")->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(RefDraw)->Name("ref/Draw SRCCOPY 1024x768 heap")->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(OursWalk)->Name("ours/ImgIterator24 walk 1024x768")->Unit(benchmark::kMillisecond);
BENCHMARK(RefWalk)->Name("ref/ImgIterator24 walk 1024x768")->Unit(benchmark::kMillisecond);
