// Drawing and pixel walks of Rasterly beside what a user would pick: a
// 1024 x 768 heap image of 8 and of 24 bits drawn (SRCCOPY) into an image DC
// (ours) and composited by pixman (PIXMAN_OP_SRC from r8g8b8, or from c8 with
// the palette, into x8r8g8b8 rows); every pixel of a 24-bit image written
// through an ImgIterator24 (ours) and by a loop over the rows (no library
// walks pixels for a caller). Before timing, the outputs are compared. Ours
// and the reference in turns over rounds.
#include <pixman.h>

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

// pixman compositing the image's rows (in the order the image keeps them)
// into 32-bit rows.
struct PixmanCopy {
    pixman_image_t* src = nullptr;
    pixman_image_t* dst = nullptr;
    pixman_indexed_t indexed{};
    std::vector<std::uint32_t> out;
    PixmanCopy(Img& img) : out(static_cast<size_t>(kPixels))
    {
        ImgIterator it(img);
        auto* bits = reinterpret_cast<std::uint32_t*>(it.GetRow());
        const int bpp = img.GetBitsPerPixel();
        src = pixman_image_create_bits(bpp == 8 ? PIXMAN_c8 : PIXMAN_r8g8b8, kWidth, kHeight, bits, img.GetBytesPerLine());
        if (bpp == 8) {
            for (int i = 0; i < 256; ++i) {
                const RGBQUAD& q = img.GetPalette()[i];
                indexed.rgba[i] = 0xFF000000u | std::uint32_t(q.rgbRed) << 16 | std::uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
            }
            pixman_image_set_indexed(src, &indexed);
        }
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, out.data(), kWidth * 4);
    }
    ~PixmanCopy()
    {
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    PixmanCopy(const PixmanCopy&) = delete;
    PixmanCopy& operator=(const PixmanCopy&) = delete;
    void Run() { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight); }
};

BenchRounds DrawRounds(int bpp)
{
    CheckDraw(bpp);
    std::unique_ptr<Img> img = MakeImage(bpp);
    CCairoDC dc(kWidth, kHeight);
    PixmanCopy pixman(*img);
    pixman.Run();
    std::vector<std::uint32_t> plain(static_cast<size_t>(kPixels));
    PlainCopy(*img, plain);
    bool same = true;
    for (size_t i = 0; i < plain.size() && same; ++i) same = (pixman.out[i] & 0xFFFFFF) == plain[i];
    BENCH_EXPECT(same, "pixman's copy of " + std::to_string(bpp) + " bits differs from the plain copy");
    return TimeRounds([&] { return BenchSeconds([&] { img->Draw(&dc, 0, 0, SRCCOPY); }); },
                      [&] { return BenchSeconds([&] { pixman.Run(); }); });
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

BenchRounds WalkRounds()
{
    CheckWalk();
    Img img(kWidth, kHeight, 24, false), plain(kWidth, kHeight, 24, false);
    ImgIterator24 it(img);
    ImgIterator rows(plain);
    DWORD value = 0, plainValue = 0;
    return TimeRounds(
        [&] {
            return BenchSeconds([&] {
                for (it.Reset(); it.ItOK(); it.NextStep()) it.SetPixel(value++);
            });
        },
        [&] {
            return BenchSeconds([&] {
                rows.Reset();
                do {
                    unsigned char* p = rows.GetRow();
                    for (int x = 0; x < kWidth; ++x, ++plainValue) {
                        p[3 * x] = static_cast<unsigned char>(plainValue >> 16);
                        p[3 * x + 1] = static_cast<unsigned char>(plainValue >> 8);
                        p[3 * x + 2] = static_cast<unsigned char>(plainValue);
                    }
                } while (rows.NextRow());
                benchmark::ClobberMemory();
            });
        });
}

const bool kRegistered = [] {
    RegisterRounds("Draw SRCCOPY 8 bits 1024x768 heap (pixman)", 0, [] { return DrawRounds(8); });
    RegisterRounds("Draw SRCCOPY 24 bits 1024x768 heap (pixman)", 0, [] { return DrawRounds(24); });
    RegisterRounds("ImgIterator24 walk 1024x768 (plain loop)", 0, WalkRounds);
    return true;
}();

}  // namespace
