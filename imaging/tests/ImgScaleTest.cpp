// Scaling between stores of one depth.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "ColorsOptions.h"
#include "CubicWeight.h"
#include "Img.h"
#include "ImgIterator.h"
#include "PixelRows.h"

namespace {

// A value of the depth other than 0 (1 bit: index 1).
DWORD Marker(int bpp)
{
    switch (bpp) {
    case 1: return 1;
    case 4: return 9;
    case 8: return 201;
    case 16: return RGB(248, 8, 128);
    case 24: return RGB(250, 7, 129);
    default: return RGB(250, 7, 129) | 0x40000000;
    }
}

}  // namespace

// Nearest neighbour: destination column i takes source column
// (Sw / 2 + i Sw) / Dw, at every depth and with every type on 1, 4 and 8
// bits; bits and nibbles land at their own positions (D starts at column 3).
TEST(Scale, NearestNeighbourColumns)
{
    struct Case {
        const char* name;
        int sw, dw;
        std::vector<int> map;  // source column of each destination column
    };
    const Case cases[] = {
        {"4 to 8", 4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
        {"8 to 4", 8, 4, {1, 3, 5, 7}},
        {"3 to 7", 3, 7, {0, 0, 1, 1, 1, 2, 2}},
        {"5 to 5", 5, 5, {0, 1, 2, 3, 4}},
    };
    struct Run {
        int bpp;
        Scale::Type type;
    };
    const Run runs[] = {{1, Scale::NEAREST},  {1, Scale::BILINEAR},  {1, Scale::BICUBIC}, {4, Scale::NEAREST},
                        {4, Scale::BILINEAR}, {8, Scale::NEAREST},   {8, Scale::BILINEAR}, {8, Scale::BICUBIC},
                        {16, Scale::NEAREST}, {24, Scale::NEAREST}, {32, Scale::NEAREST}};
    for (const Run& run : runs)
        for (const Case& c : cases)
            for (int probe = 0; probe < c.sw; ++probe) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(run.bpp) + " bits, type " +
                             std::to_string(run.type) + ", source column " + std::to_string(probe));
                std::vector<DWORD> row(static_cast<size_t>(c.sw), 0);
                row[static_cast<size_t>(probe)] = Marker(run.bpp);
                auto src = FromPixels(run.bpp, {row, row});
                Img dst(16, 3, run.bpp, false);
                dst.Scale(CRect(3, 0, 3 + c.dw, 2), *src, CRect(0, 0, c.sw, 2), run.type);
                std::vector<DWORD> expected(16 * 3, 0);
                for (int y = 0; y < 2; ++y)
                    for (int i = 0; i < c.dw; ++i)
                        if (c.map[static_cast<size_t>(i)] == probe)
                            expected[static_cast<size_t>(16 * y + 3 + i)] = Marker(run.bpp);
                EXPECT_EQ(Join(PixelsOf(dst)), Join(expected));
            }
}

// Rows map as columns do; a repeated source row gives the same row again.
TEST(Scale, NearestNeighbourRows)
{
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(std::to_string(bpp) + " bits");
        std::vector<std::vector<DWORD>> rows;
        for (int y = 0; y < 8; ++y) rows.push_back({y % 2 ? Marker(bpp) : 0, y == 5 ? Marker(bpp) : 0});
        auto src = FromPixels(bpp, rows);
        Img dst(2, 4, bpp, false);
        dst.Scale(CRect(0, 0, 2, 4), *src, CRect(0, 0, 2, 8), Scale::NEAREST);
        // Rows 1, 3, 5, 7.
        const DWORD m = Marker(bpp);
        EXPECT_EQ(Join(PixelsOf(dst)), Join(std::vector<DWORD>{m, 0, m, 0, m, m, m, 0}));
        Img up(2, 4, bpp, false);
        up.Scale(CRect(0, 0, 2, 4), *src, CRect(0, 4, 2, 6), Scale::NEAREST);
        // Rows 4, 4, 5, 5.
        EXPECT_EQ(Join(PixelsOf(up)), Join(std::vector<DWORD>{0, 0, 0, 0, m, m, m, m}));
    }
}

// The column map in 64 bits: a 60,000-pixel-wide 1-bit image scaled to its
// own size comes out equal (i * Sw passes 2^31).
TEST(Scale, WideImageToItsOwnSize)
{
    for (int bpp : {1, 8}) {
        SCOPED_TRACE(std::to_string(bpp) + " bits");
        Img src(60000, 1, bpp, false), dst(60000, 1, bpp, false);
        Noise(src, 99);
        dst.Scale(CRect(0, 0, 60000, 1), src, CRect(0, 0, 60000, 1), Scale::NEAREST);
        EXPECT_TRUE(BytesOf(dst) == BytesOf(src));
    }
}

// D is clipped alone: the source is not reduced in proportion.
TEST(Scale, DestinationClippedAlone)
{
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(std::to_string(bpp) + " bits");
        std::vector<DWORD> row;
        for (int x = 0; x < 4; ++x) row.push_back(bpp <= 8 ? DWORD(x % (bpp == 1 ? 2 : 16)) : RGB(8 * x, 0, 0));
        auto src = FromPixels(bpp, {row});
        Img dst(4, 1, bpp, false);
        dst.Scale(CRect(-4, 0, 4, 1), *src, CRect(0, 0, 4, 1), Scale::NEAREST);
        EXPECT_EQ(Join(PixelsOf(dst)), Join(row));
    }
}

// Area averaging of 2 x 2 to 1 x 1: each channel's rounded mean (16 bits then
// truncated to 5 bits); alpha is a channel.
TEST(Scale, AreaAveragingMean)
{
    struct Case {
        const char* name;
        int bpp;
        Scale::Type type;
        std::vector<DWORD> pixels;  // four, as SetPixel takes them
        DWORD expected;
    };
    const Case cases[] = {
        {"24, cubic: 25.25, 0.75, 1.75", 24, Scale::BICUBIC,
         {RGB(10, 0, 1), RGB(20, 1, 2), RGB(30, 1, 2), RGB(41, 1, 2)}, RGB(25, 1, 2)},
        {"24, type 3: 0.5 rounds up", 24, static_cast<Scale::Type>(3),
         {RGB(0, 0, 0), RGB(0, 0, 0), RGB(1, 1, 1), RGB(1, 1, 1)}, RGB(1, 1, 1)},
        {"32, cubic: alpha 191.25", 32, Scale::BICUBIC,
         {RGB(10, 0, 1), RGB(20, 1, 2) | 0xFF000000, RGB(30, 1, 2) | 0xFF000000, RGB(41, 1, 2) | 0xFF000000},
         RGB(25, 1, 2) | 0xBF000000},
        {"16, linear: 16 and 244 -> 240", 16, Scale::BILINEAR,
         {RGB(0, 248, 0), RGB(8, 248, 8), RGB(16, 240, 16), RGB(40, 240, 40)}, RGB(16, 240, 16)},
        {"16, cubic", 16, Scale::BICUBIC, {RGB(0, 0, 248), RGB(8, 0, 248), RGB(16, 0, 0), RGB(40, 0, 0)},
         RGB(16, 0, 120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = FromPixels(c.bpp, {{c.pixels[0], c.pixels[1]}, {c.pixels[2], c.pixels[3]}});
        Img dst(1, 1, c.bpp, false);
        dst.Scale(CRect(0, 0, 1, 1), *src, CRect(0, 0, 2, 2), c.type);
        EXPECT_EQ(PixelsOf(dst)[0], c.expected);
    }
}

// Interpolation of a flat area gives its value (linear and cubic weights sum
// to 1), in every mode: enlarged both ways, across only, down only.
TEST(Scale, FlatAreaKeepsItsValue)
{
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case sizes[] = {{2, 2, 7, 5}, {3, 2, 7, 2}, {6, 2, 3, 5}, {4, 4, 2, 2}};
    for (int bpp : {16, 24, 32})
        for (Scale::Type type : {Scale::BILINEAR, Scale::BICUBIC})
            for (const Case& s : sizes)
                for (unsigned char v : {0, 128, 248}) {
                    SCOPED_TRACE(std::to_string(bpp) + " bits, type " + std::to_string(type) + ", " +
                                 std::to_string(s.sw) + "x" + std::to_string(s.sh) + " to " + std::to_string(s.dw) +
                                 "x" + std::to_string(s.dh) + ", value " + std::to_string(v));
                    Img src(s.sw, s.sh, bpp, false), dst(s.dw, s.dh, bpp, false), flat(s.dw, s.dh, bpp, false);
                    FillBytes(src, v);
                    FillBytes(flat, v);
                    if (bpp == 16) {
                        // 5 bits per channel and bit 15 clear.
                        const unsigned w = unsigned(v >> 3) * 0x421;
                        for (Img* img : {&src, &flat})
                            for (int y = 0; y < img->GetHeight(); ++y)
                                for (int x = 0; x < img->GetWidth(); ++x) {
                                    RowOf(*img, y)[2 * x] = static_cast<unsigned char>(w);
                                    RowOf(*img, y)[2 * x + 1] = static_cast<unsigned char>(w >> 8);
                                }
                    }
                    dst.Scale(CRect(0, 0, s.dw, s.dh), src, CRect(0, 0, s.sw, s.sh), type);
                    EXPECT_EQ(Join(PixelsOf(dst)), Join(PixelsOf(flat)));
                }
}

// The interpolation of area averaging: enlarging 2 to 4 columns, linear, the
// fraction at each segment's end (0.5 then 1: the next pixel, repeated at
// the right edge).
TEST(Scale, AreaAveragingInterpolates)
{
    struct Case {
        const char* name;
        Scale::Type type;
        std::vector<unsigned char> src;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // Segments of 0.5: t = 0.5 in pixel 0, t = 1 (pixel 1), t = 0.5 in pixel 1, t = 1 (pixel 1 repeated).
        {"linear", static_cast<Scale::Type>(3), {0, 200}, {100, 200, 200, 200}},
        {"linear, falling", static_cast<Scale::Type>(3), {200, 0}, {100, 0, 0, 0}},
        // Cubic at t = 0.5 over (0, 0, 200, 200): 100; at t = 1: 200; at
        // t = 0.5 over (0, 200, 200, 200): 225.
        {"cubic", Scale::BICUBIC, {0, 200}, {100, 200, 225, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Img src(2, 1, 24, false), dst(4, 1, 24, false);
        for (int x = 0; x < 2; ++x) RowOf(src, 0)[3 * x] = c.src[static_cast<size_t>(x)];
        dst.Scale(CRect(0, 0, 4, 1), src, CRect(0, 0, 2, 1), c.type);
        std::vector<int> blue;
        for (int x = 0; x < 4; ++x) blue.push_back(RowOf(dst, 0)[3 * x]);
        EXPECT_EQ(Join(blue), Join(c.expected));
    }
}

// Scale_BM (type 1 on 24 and 32 bits): h = Sw (i + 0.5) / Dw - 0.5 kept
// within [0.0001, Sw - 1.0001], so 2 to 4 uses 0.0001, 0.25, 0.75, 0.9999;
// rows likewise; a 1-pixel source is both neighbours.
TEST(Scale, BilinearAtPixelCentres)
{
    struct Case {
        const char* name;
        bool rows;  // the axis scaled
        std::vector<unsigned char> src;
        int dn;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"2 to 4 columns", false, {200, 0}, 4, {200, 150, 50, 0}},
        {"2 to 4 columns, rising", false, {0, 200}, 4, {0, 50, 150, 200}},
        {"2 to 4 rows", true, {200, 0}, 4, {200, 150, 50, 0}},
        {"3 to 2 columns: h 0.25, 1.75", false, {100, 20, 60}, 2, {80, 50}},
        {"1 to 3 columns", false, {77}, 3, {77, 77, 77}},
        {"1 to 3 rows", true, {77}, 3, {77, 77, 77}},
    };
    for (int bpp : {24, 32})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(bpp) + " bits");
            const int n = static_cast<int>(c.src.size()), step = bpp / 8;
            Img src(c.rows ? 1 : n, c.rows ? n : 1, bpp, false), dst(c.rows ? 1 : c.dn, c.rows ? c.dn : 1, bpp, false);
            for (int i = 0; i < n; ++i) {
                unsigned char* p = c.rows ? RowOf(src, i) : RowOf(src, 0) + step * i;
                for (int ch = 0; ch < step; ++ch) p[ch] = c.src[static_cast<size_t>(i)];
            }
            dst.Scale(CRect(0, 0, dst.GetWidth(), dst.GetHeight()), src, CRect(0, 0, src.GetWidth(), src.GetHeight()),
                      Scale::BILINEAR);
            for (int ch = 0; ch < step; ++ch) {
                std::vector<int> got;
                for (int i = 0; i < c.dn; ++i) got.push_back((c.rows ? RowOf(dst, i) : RowOf(dst, 0) + step * i)[ch]);
                EXPECT_EQ(Join(got), Join(c.expected)) << "channel " << ch;
            }
        }
}

// Empty or far rectangles, a huge destination over a tiny source and a source
// of another depth: clipped or unchanged, never outside the stores.
TEST(Scale, BadRectanglesAndDepths)
{
    const int big = INT_MAX;
    struct Case {
        const char* name;
        CRect dst, src;
        bool changes;
    };
    const Case cases[] = {
        {"rectangles of +-(2^31 - 1)", CRect(-big, -big, big, big), CRect(-big, -big, big, big), true},
        {"destination outside", CRect(big - 1, 0, big, 1), CRect(0, 0, 2, 2), false},
        {"destination of negative width", CRect(5, 0, 1, 4), CRect(0, 0, 2, 2), false},
        {"source of negative height", CRect(0, 0, 5, 4), CRect(0, 2, 2, 0), false},
        {"empty source", CRect(0, 0, 5, 4), CRect(1, 1, 1, 2), false},
        {"source outside", CRect(0, 0, 5, 4), CRect(-big, -big, -big + 2, -big + 2), false},
    };
    for (int bpp : {1, 4, 8, 16, 24, 32})
        for (Scale::Type type : {Scale::NEAREST, Scale::BILINEAR, Scale::BICUBIC, static_cast<Scale::Type>(3)})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(bpp) + " bits, type " + std::to_string(type));
                Img src(2, 2, bpp, false), dst(5, 4, bpp, false);
                Noise(src, 3);
                Noise(dst, 4);
                const std::vector<unsigned char> before = BytesOf(dst);
                dst.Scale(c.dst, src, c.src, type);
                EXPECT_EQ(BytesOf(dst) != before, c.changes);
            }
    for (int bpp : {8, 16, 24, 32}) {
        SCOPED_TRACE(std::to_string(bpp) + " bits: another depth changes nothing");
        Img src(2, 2, bpp == 8 ? 24 : 8, false), dst(5, 4, bpp, false);
        Noise(src, 3);
        Noise(dst, 4);
        const std::vector<unsigned char> before = BytesOf(dst);
        for (Scale::Type type : {Scale::NEAREST, Scale::BILINEAR, Scale::BICUBIC})
            dst.Scale(CRect(0, 0, 5, 4), src, CRect(0, 0, 2, 2), type);
        EXPECT_EQ(BytesOf(dst), before);
    }
    // 60,000 destination pixels over 2 source pixels: the halves.
    for (int bpp : {8, 24, 32})
        for (Scale::Type type : {Scale::NEAREST, Scale::BILINEAR, Scale::BICUBIC}) {
            SCOPED_TRACE("60,000 over 2, " + std::to_string(bpp) + " bits, type " + std::to_string(type));
            Img src(2, 1, bpp, false), dst(60000, 1, bpp, false);
            const int step = bpp / 8;
            for (int ch = 0; ch < step; ++ch) RowOf(src, 0)[step + ch] = 200;
            dst.Scale(CRect(0, 0, 60000, 1), src, CRect(0, 0, 2, 1), type);
            EXPECT_EQ(RowOf(dst, 0)[0], 0);
            EXPECT_EQ(RowOf(dst, 0)[step * 59999], 200);
        }
}

// The cubic weights give CubicWeight's values.
TEST(Scale, CubicWeightsMatchCubicWeight)
{
    struct Case {
        float t;
        int a, b, c, d;
    };
    const Case cases[] = {{0, 1, 2, 3, 4}, {0.25f, 0, 100, 200, 50}, {0.5f, 255, 0, 255, 0}, {0.9999f, 9, 8, 7, 6},
                          {1, 10, 20, 30, 40}, {0.3f, 77, 77, 77, 77}};
    for (const Case& c : cases) {
        double w[4];
        CubicWeights(c.t, w);
        EXPECT_EQ(CubicApply(w, c.a, c.b, c.c, c.d), CubicWeight(c.t, c.a, c.b, c.c, c.d)) << "t " << c.t;
    }
    EXPECT_FLOAT_EQ(CubicWeight(0.3f, 77, 77, 77, 77), 77);
}

// Buffers follow the clipped rectangles: rectangles of +-(2^31 - 1) over
// 4 x 4 stores allocate no more than a few small blocks.
TEST(Scale, BuffersFollowTheClippedRectangles)
{
    const int big = INT_MAX;
    const CRect huge(-big, -big, big, big);
    for (int bpp : {1, 4, 8, 16, 24, 32})
        for (Scale::Type type : {Scale::NEAREST, Scale::BILINEAR, Scale::BICUBIC, static_cast<Scale::Type>(3)}) {
            SCOPED_TRACE(std::to_string(bpp) + " bits, type " + std::to_string(type));
            Img src(3, 2, bpp, false), dst(4, 4, bpp, false);
            Noise(src, 1);
            EXPECT_LT(LargestAllocationDuring([&] { dst.Scale(huge, src, huge, type); }), 1024u);
        }
    for (int srcBpp : {24, 32}) {
        SCOPED_TRACE(std::to_string(srcBpp) + " bits into 16 with diffusion");
        Img src(3, 2, srcBpp, false), dst(4, 4, 16, false);
        auto fs = std::make_unique<ColorsOptions>(ColorsOptions::FLOYD_STEINBERG);
        EXPECT_LT(LargestAllocationDuring([&] { dst.CopyBits(CPoint(-big, -big), src, huge, fs.get()); }), 1024u);
        EXPECT_LT(LargestAllocationDuring([&] { dst.CopyBits(CPoint(0, 0), src, huge, fs.get()); }), 1024u);
    }
}
