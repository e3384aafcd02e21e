/*
 * Checks the Floyd-Steinberg error tables, CubicWeight and the Quantize colour map. The Quantize
 * tests cover which Init calls succeed, and that a failed call leaves the previous map alone. They
 * also cover exact colours against median cut, black free entries, fixed entries, split order, the
 * lookup forms and the inverse map. Each test builds its own Quantize and reaches private members
 * only through QuantizeProbe. RowOf builds the one-row 24-bit images fed to Init. Nearest is the
 * brute-force reference against which the inverse map is compared cell by cell.
 */
#include <gtest/gtest.h>

#include <libimagequant.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ColorsOptions.h"
#include "CubicWeight.h"
#include "FloydSteinberg.h"
#include "Img.h"
#include "ImgIterator.h"
#include "Quantize.h"
#include "TestImages.h"

// Reaches the steps of a build.
struct QuantizeProbe {
    // The box is taken by value and its address passed on, so the caller's MCBox is never touched;
    // the result is written to map entry entry.
    static void ComputeColor(Quantize& q, MCBox box, int entry) { q.ComputeColorRgb(&box, entry); }
    static int Colors(const Quantize& q) { return q._nColors; }
};

namespace {

// RGBQUAD stores blue, green, red, reserved in that order, so the arguments are reordered here;
// reserved is always 0.
RGBQUAD Quad(int red, int green, int blue) { return RGBQUAD{BYTE(blue), BYTE(green), BYTE(red), 0}; }

// Leaves out rgbReserved, so string comparisons of two entries give readable failures and ignore
// that byte.
std::string Text(const RGBQUAD& q)
{
    return "(" + std::to_string(q.rgbRed) + "," + std::to_string(q.rgbGreen) + "," + std::to_string(q.rgbBlue) + ")";
}

// A 24-bit image of one row holding the colours (COLORREF order).
std::unique_ptr<Img> RowOf(const std::vector<DWORD>& colours)
{
    // Width is the number of colours, height 1; pixels are written left to right with COLORREF
    // values.
    auto img = std::make_unique<Img>(static_cast<int>(colours.size()), 1, 24, false);
    ImgIterator24 it(*img);
    for (DWORD c : colours) {
        it.SetPixel(c);
        it.NextStep();
    }
    return img;
}

// The entry nearest to a colour by the weighted distance, lowest index on a tie.
int Nearest(const RGBQUAD* map, int count, int red, int green, int blue)
{
    // A bestDist of -1 marks "nothing yet", so entry 0 is always taken first; strict < keeps the
    // lowest index on a tie.
    int best = 0;
    long long bestDist = -1;
    for (int i = 0; i < count; ++i) {
        // Every channel is scaled by the same 30, so the order of distances is that of plain
        // squared distance.
        const long long dr = (red - map[i].rgbRed) * 30, dg = (green - map[i].rgbGreen) * 30,
                        db = (blue - map[i].rgbBlue) * 30;
        const long long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) bestDist = d, best = i;
    }
    return best;
}

}  // namespace

TEST(FloydSteinberg, Tables)
{
    struct Split {
        int e, s1, s2, s3, s4;
    };
    // Each row is an error and its four shares. The first three look truncated, and the fourth
    // takes the rest: 255 gives 255*7/16 = 111, 255*3/16 = 47, 255*5/16 = 79 and 255-111-47-79 =
    // 18. Negative errors mirror positive ones.
    const Split splits[] = {
        {16, 7, 3, 5, 1}, {-16, -7, -3, -5, -1}, {3, 1, 0, 0, 2}, {255, 111, 47, 79, 18}, {0, 0, 0, 0, 0}};
    for (const Split& s : splits) {
        SCOPED_TRACE("error " + std::to_string(s.e));
        // The tables are indexed by 511 + error, so an error of -511 is index 0.
        EXPECT_EQ(FloydSteinberg::_error1[511 + s.e], s.s1);
        EXPECT_EQ(FloydSteinberg::_error2[511 + s.e], s.s2);
        EXPECT_EQ(FloydSteinberg::_error3[511 + s.e], s.s3);
        EXPECT_EQ(FloydSteinberg::_error4[511 + s.e], s.s4);
    }
    // Over the whole range, the four shares must add back to the error, so dithering loses
    // nothing.
    for (int e = -511; e <= 513; ++e)
        ASSERT_EQ(FloydSteinberg::_error1[511 + e] + FloydSteinberg::_error2[511 + e] +
                      FloydSteinberg::_error3[511 + e] + FloydSteinberg::_error4[511 + e],
                  e)
            << "error " << e;

    EXPECT_TRUE(FloydSteinberg::_init);
    // Pairs of error and limited error, indexed by 255 + error: up to 16 passes unchanged, 17
    // gives 16, 47 gives 31, and from 48 on the value stays at 32.
    const int limits[][2] = {{0, 0}, {15, 15}, {16, 16}, {17, 16}, {47, 31}, {48, 32}, {255, 32}};
    for (const auto& l : limits) {
        EXPECT_EQ(FloydSteinberg::_errorLimit[255 + l[0]], l[1]) << "error " << l[0];
        // The negative side must mirror the positive one exactly.
        EXPECT_EQ(FloydSteinberg::_errorLimit[255 - l[0]], -l[1]) << "error " << -l[0];
    }
    // Indexed by 256 + v, the table clamps -256..768 into 0..255.
    for (int v = -256; v <= 768; ++v)
        ASSERT_EQ(FloydSteinberg::_rangeArray[256 + v], v < 0 ? 0 : v > 255 ? 255 : v) << "value " << v;
}

TEST(CubicWeight, Values)
{
    struct Case {
        const char* name;
        float t;
        int a, b, c, d;
        float expected;
    };
    // 0,100,100,0 at one half gives 125. Scaling that by 2.55 gives 318.75 for 0,255,255,0, which
    // is clamped to 255. The result is a float and is not rounded, as 29.6875 shows.
    const Case cases[] = {
        {"t 0 gives b", 0.0f, 7, 42, 200, 9, 42.0f},
        {"t 0 gives b (0)", 0.0f, 255, 0, 255, 255, 0.0f},
        {"half between 0 100 100 0", 0.5f, 0, 100, 100, 0, 125.0f},
        {"four samples of 100", 0.5f, 100, 100, 100, 100, 100.0f},
        {"318.75 clamped", 0.5f, 0, 255, 255, 0, 255.0f},
        {"below 0 clamped", 0.5f, 255, 0, 0, 255, 0.0f},
        {"quarter, unrounded", 0.25f, 0, 0, 100, 0, 29.6875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(CubicWeight(c.t, c.a, c.b, c.c, c.d), c.expected);
    }
}

TEST(Quantize, InitResults)
{
    // 300 entries, so the 257-entry calls stay inside the buffer.
    std::vector<RGBQUAD> quads(300, Quad(10, 20, 30));
    std::vector<PALETTEENTRY> entries(300, PALETTEENTRY{10, 20, 30, 0});
    Img grey8(4, 4, 8, false), rgb24(4, 4, 24, false);
    struct Case {
        const char* name;
        std::function<bool(Quantize&)> call;
        bool result;
    };
    // Counts of 1 to 256 are accepted, and the 24-bit image form without a count fails. Median cut
    // needs 1 to 256 colours, while KEEP_CMAP accepts 300.
    const Case cases[] = {
        {"RGBQUAD 0", [&](Quantize& q) { return q.Init(quads.data(), 0); }, false},
        {"RGBQUAD 257", [&](Quantize& q) { return q.Init(quads.data(), 257); }, false},
        {"RGBQUAD 256", [&](Quantize& q) { return q.Init(quads.data(), 256); }, true},
        {"PALETTEENTRY 0", [&](Quantize& q) { return q.Init(entries.data(), 0); }, false},
        {"PALETTEENTRY 257", [&](Quantize& q) { return q.Init(entries.data(), 257); }, false},
        {"PALETTEENTRY 1", [&](Quantize& q) { return q.Init(entries.data(), 1); }, true},
        {"null HPALETTE", [&](Quantize& q) { return q.Init(HPALETTE(nullptr)); }, false},
        {"8-bit image", [&](Quantize& q) { return q.Init(grey8); }, true},
        {"24-bit image", [&](Quantize& q) { return q.Init(rgb24); }, false},
        {"median cut of 0", [&](Quantize& q) { return q.Init(rgb24, 0, Quantize::MEDIAN_CUT, nullptr, nullptr); },
         false},
        {"median cut of 300", [&](Quantize& q) { return q.Init(rgb24, 300, Quantize::MEDIAN_CUT, nullptr, nullptr); },
         false},
        {"median cut of 256", [&](Quantize& q) { return q.Init(rgb24, 256, Quantize::MEDIAN_CUT, nullptr, nullptr); },
         true},
        {"keep of 300", [&](Quantize& q) { return q.Init(rgb24, 300, Quantize::KEEP_CMAP, nullptr, nullptr); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = std::make_unique<Quantize>();
        // Every case starts from this three-entry map so a failing call can be checked against it.
        const RGBQUAD start[3] = {Quad(1, 2, 3), Quad(200, 100, 50), Quad(0, 255, 0)};
        ASSERT_TRUE(q->Init(start, 3));
        // (0,250,0) is nearest to entry 2; this is compared again after a failed call.
        const unsigned char before = q->GetIndex(short(0), short(250), short(0));
        EXPECT_EQ(c.call(*q), c.result);
        // A failed Init must leave the count, every entry and the lookup as they were.
        if (!c.result) {
            EXPECT_EQ(QuantizeProbe::Colors(*q), 3);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(Text(q->GetColor(i)), Text(start[i]));
            EXPECT_EQ(q->GetIndex(short(0), short(250), short(0)), before);
        }
    }
}

TEST(Quantize, ExactColoursOrMedianCut)
{
    // Two images: 3 + 2 new colours, repeats and a shared colour.
    const std::vector<DWORD> first = {RGB(10, 20, 30), RGB(10, 20, 30), RGB(201, 3, 77), RGB(5, 5, 5)};
    const std::vector<DWORD> second = {RGB(201, 3, 77), RGB(99, 98, 97), RGB(1, 250, 3)};
    // The five distinct colours in order of first appearance across both images; repeats and the
    // colour shared between images are counted once.
    const std::vector<DWORD> order = {RGB(10, 20, 30), RGB(201, 3, 77), RGB(5, 5, 5), RGB(99, 98, 97), RGB(1, 250, 3)};
    std::vector<Img> images(2);
    images[0] = *RowOf(first);
    images[1] = *RowOf(second);
    // A two-row image is read top down.
    Img twoRows(2, 2, 24, false);
    ImgIterator24 it(twoRows);
    // Row 1 gets 7 and 8, row 0 gets 9 twice; the expected map below starts with 9, so row 0 is
    // read first and its repeat is dropped.
    it.SetPos(0, 1), it.SetPixel(RGB(7, 7, 7)), it.SetPos(1, 1), it.SetPixel(RGB(8, 8, 8));
    it.SetPos(0, 0), it.SetPixel(RGB(9, 9, 9)), it.SetPos(1, 0), it.SetPixel(RGB(9, 9, 9));
    struct Case {
        const char* name;
        const Img* images;
        int count;
        int nColors;
        std::vector<DWORD> expected;  // the first entries; empty: median cut
    };
    // With no more distinct colours than entries, the map is the colours themselves. With more,
    // median cut runs: five into four.
    const Case cases[] = {
        {"5 colours into 5", images.data(), 2, 5, order},
        {"5 colours into 8", images.data(), 2, 8, order},
        {"5 colours into 4 (median cut)", images.data(), 2, 4, {}},
        {"rows top down", &twoRows, 1, 3, {RGB(9, 9, 9), RGB(7, 7, 7), RGB(8, 8, 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = std::make_unique<Quantize>();
        ASSERT_TRUE(q->Init(c.images, c.count, c.nColors, Quantize::MEDIAN_CUT, nullptr, nullptr));
        if (c.expected.empty()) {
            // Means of cell centres: none of these odd colours comes back.
            for (int i = 0; i < c.nColors; ++i)
                for (DWORD o : order)
                    EXPECT_NE(RGB(q->GetColor(i).rgbRed, q->GetColor(i).rgbGreen, q->GetColor(i).rgbBlue), o);
            continue;
        }
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const RGBQUAD e = Quad(GetRValue(c.expected[i]), GetGValue(c.expected[i]), GetBValue(c.expected[i]));
            EXPECT_EQ(Text(q->GetColor(static_cast<int>(i))), Text(e)) << "entry " << i;
        }
        // Entries past the collected colours must be black.
        for (int i = static_cast<int>(c.expected.size()); i < c.nColors; ++i)
            EXPECT_EQ(Text(q->GetColor(i)), Text(Quad(0, 0, 0))) << "entry " << i;
    }
}

// Without fixed colours, entries that get no colour are black, and nothing is
// read beyond the colours collected (200 and 256 entries read past a buffer of
// 256 three-byte colours when copied as four-byte entries).
TEST(Quantize, FreeEntriesWithoutFixedColoursAreBlack)
{
    // 257 colours in three cells: the median cut makes three boxes.
    std::vector<DWORD> manyInThreeCells;
    // The 4x4x8 values near black all share cell (0,0,0), those with red 100..103 share cell
    // (25,0,0), and the grey is alone. That makes 257 distinct colours, which forces median cut,
    // but only three boxes.
    for (int r = 0; r < 4; ++r)
        for (int g = 0; g < 4; ++g)
            for (int b = 0; b < 8; ++b)
                manyInThreeCells.push_back(RGB(r, g, b)), manyInThreeCells.push_back(RGB(r + 100, g, b));
    manyInThreeCells.push_back(RGB(200, 200, 200));
    struct Case {
        const char* name;
        std::vector<DWORD> colours;
        int nColors;
        int coloured;  // entries that receive a colour
    };
    const Case cases[] = {
        {"3 colours into 200", {RGB(9, 8, 7), RGB(1, 2, 3), RGB(250, 251, 252)}, 200, 3},
        {"3 colours into 256", {RGB(9, 8, 7), RGB(1, 2, 3), RGB(250, 251, 252)}, 256, 3},
        {"257 colours in 3 cells into 256", manyInThreeCells, 256, 3},
        {"257 colours in 3 cells into 200", manyInThreeCells, 200, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = std::make_unique<Quantize>();
        // A white map first, so a stale entry would show as white rather than black.
        std::vector<RGBQUAD> white(256, Quad(255, 255, 255));
        ASSERT_TRUE(q->Init(white.data(), 256));
        ASSERT_TRUE(q->Init(*RowOf(c.colours), c.nColors, Quantize::MEDIAN_CUT, nullptr, nullptr));
        for (int i = 0; i < c.coloured; ++i) EXPECT_NE(Text(q->GetColor(i)), Text(Quad(0, 0, 0))) << "entry " << i;
        for (int i = c.coloured; i < c.nColors; ++i) {
            const RGBQUAD e = q->GetColor(i);
            // The reserved byte must be zero too.
            ASSERT_EQ(Text(e) + std::to_string(e.rgbReserved), "(0,0,0)0") << "entry " << i;
        }
    }
}

TEST(Quantize, FixedEntriesKeepTheirColours)
{
    std::vector<DWORD> colours;
    // 300 colours, so more than 256 and median cut runs around the fixed entries.
    for (int i = 0; i < 300; ++i) colours.push_back(RGB(i % 256, (i * 7) % 256, i / 2));
    std::vector<RGBQUAD> fixed(256, Quad(1, 2, 3));
    fixed[0] = Quad(12, 34, 56);
    fixed[255] = Quad(250, 0, 250);
    // Only entries 0 and 255 are marked fixed; the filler colour (1,2,3) elsewhere must be
    // replaced.
    bool flags[256] = {};
    flags[0] = flags[255] = true;
    auto q = std::make_unique<Quantize>();
    ASSERT_TRUE(q->Init(*RowOf(colours), 256, Quantize::MEDIAN_CUT, fixed.data(), flags));
    EXPECT_EQ(Text(q->GetColor(0)), Text(fixed[0]));
    EXPECT_EQ(Text(q->GetColor(255)), Text(fixed[255]));
    int chosen = 0;
    // Counts free entries whose colour differs from the filler; all 254 must have been chosen.
    for (int i = 1; i < 255; ++i) chosen += Text(q->GetColor(i)) != Text(fixed[i]);
    EXPECT_EQ(chosen, 254);
    // A colour of a fixed entry looks itself up.
    EXPECT_EQ(q->GetIndex(RGB(12, 34, 56)), 0);
}

// 18 cells on the red axis (0..15, 40, 63): with 8 wanted, the splits making
// boxes 2 to 5 take the most populated box, those making 6 to 8 the largest.
TEST(Quantize, SplitsByPopulationThenVolume)
{
    std::vector<DWORD> colours;
    // Multiplying by 4 puts each red value in its own red cell, numbered as the value itself.
    for (int r : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 40, 63}) colours.push_back(RGB(r * 4, 0, 0));
    auto q = std::make_unique<Quantize>();
    ASSERT_TRUE(q->Init(*RowOf(colours), 8, Quantize::MEDIAN_CUT, nullptr, nullptr));
    // Boxes in order: 0..1, 40, 8..9, 4..7, 12..15, 63, 2..3, 10..11 (cell centres' means).
    const int reds[8] = {4, 162, 36, 24, 56, 254, 12, 44};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Text(q->GetColor(i)), Text(Quad(reds[i], 2, 4))) << "entry " << i;
}

TEST(Quantize, EmptyBoxGivesBlack)
{
    auto q = std::make_unique<Quantize>();
    const RGBQUAD white = Quad(255, 255, 255);
    ASSERT_TRUE(q->Init(&white, 1));
    // The box spans every cell, but only a map has been given, and entry 0 must turn from white to
    // black.
    QuantizeProbe::ComputeColor(*q, MCBox{0, 63, 0, 63, 0, 31, 0, 0}, 0);
    EXPECT_EQ(Text(q->GetColor(0)), "(0,0,0)");
}

TEST(Quantize, LookupForms)
{
    // Entry 0 is nearest to cell 62's centre, entry 1 to cell 63's.
    const RGBQUAD map[3] = {Quad(250, 2, 4), Quad(254, 2, 4), Quad(0, 0, 0)};
    auto q = std::make_unique<Quantize>();
    ASSERT_TRUE(q->Init(map, 3));
    const unsigned char word7C00[2] = {0x00, 0x7C};
    // 24- and 32-bit pixels are read blue first, so red is the third byte.
    const unsigned char pixel24[3] = {0, 0, 255};
    const unsigned char pixel32[4] = {0, 0, 248, 0};
    struct Case {
        const char* name;
        int index;
        int expected;
    };
    const Case cases[] = {
        {"COLORREF 0x0000FF", q->GetIndex(DWORD(0x0000FF)), 1},
        {"RGBQUAD (0, 0, 255)", q->GetIndex(Quad(255, 0, 0)), 1},
        {"shorts 255, 0, 0", q->GetIndex(short(255), short(0), short(0)), 1},
        {"PALETTEENTRY 255, 0, 0", q->GetIndex(PALETTEENTRY{255, 0, 0, 0}), 1},
        {"24-bit pixel", q->GetIndex24(const_cast<unsigned char*>(pixel24)), 1},
        {"word 7C00", q->GetIndex16(const_cast<unsigned char*>(word7C00)), 0},
        {"(248, 0, 0)", q->GetIndex(short(248), short(0), short(0)), 0},
        {"32-bit pixel (248, 0, 0)", q->GetIndex32(const_cast<unsigned char*>(pixel32)), 0},
        {"shorts 300, -5, 0 as 255, 0, 0", q->GetIndex(short(300), short(-5), short(0)), 1},
        {"shorts -300, 999, -1 as 0, 255, 0", q->GetIndex(short(-300), short(999), short(-1)), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.index, c.expected) << c.name;
}

TEST(Quantize, LookupBeforeAnyMap)
{
    auto q = std::make_unique<Quantize>();
    const unsigned char word[2] = {0xFF, 0x7F};
    // With no map, every lookup gives 0 and the count stays 0; a fresh ColorsOptions does the
    // same.
    EXPECT_EQ(q->GetIndex(short(200), short(10), short(40)), 0);
    EXPECT_EQ(q->GetIndex16(const_cast<unsigned char*>(word)), 0);
    EXPECT_EQ(QuantizeProbe::Colors(*q), 0);
    auto options = std::make_unique<ColorsOptions>();
    EXPECT_EQ(options->GetIndex(DWORD(0x123456)), 0);
}

// Every cell maps to the entry nearest to its centre (lowest index on a tie),
// checked by brute force.
TEST(Quantize, InverseMapIsNearestToCellCentres)
{
    // A fixed seed, so every run checks the same maps.
    std::mt19937 random(7);
    struct Case {
        const char* name;
        std::vector<RGBQUAD> map;
    };
    auto randomMap = [&](int n) {
        std::vector<RGBQUAD> m;
        for (int i = 0; i < n; ++i) m.push_back(Quad(int(random() % 256), int(random() % 256), int(random() % 256)));
        return m;
    };
    std::vector<RGBQUAD> ties = randomMap(16);
    // Entries 8 to 15 repeat 0 to 7, so every nearest entry ties and the lower index must win.
    for (int i = 8; i < 16; ++i) ties[i] = ties[i - 8];
    const Case cases[] = {
        {"1 entry", randomMap(1)}, {"2 entries", randomMap(2)},     {"16 entries", randomMap(16)},
        {"256 entries", randomMap(256)}, {"16 with duplicates", ties}, {"grey ramp", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RGBQUAD> map = c.map;
        if (map.empty())
            for (int i = 0; i < 256; ++i) map.push_back(Quad(i, i, i));
        auto q = std::make_unique<Quantize>();
        ASSERT_TRUE(q->Init(map.data(), static_cast<int>(map.size())));
        int wrong = 0;
        // The inverse map has 64 x 64 x 32 cells: red and green 4 values wide, blue 8.
        for (int r = 0; r < 64; ++r)
            for (int g = 0; g < 64; ++g)
                for (int b = 0; b < 32; ++b) {
                    const int red = r * 4 + 2, green = g * 4 + 2, blue = b * 8 + 4;
                    const int expected = Nearest(map.data(), static_cast<int>(map.size()), red, green, blue);
                    // Any colour of the cell gives its index.
                    const int got = q->GetIndex(short(r * 4 + (r + g) % 4), short(g * 4 + b % 4), short(b * 8 + r % 8));
                    // Only the first five wrong cells are reported; the total is checked below.
                    if (got != expected && ++wrong <= 5)
                        ADD_FAILURE() << "cell " << r << "," << g << "," << b << ": " << got << " not " << expected;
                }
        EXPECT_EQ(wrong, 0);
    }
}

// Our median cut beside libimagequant on the same image: the mean squared
// error of nearest-colour mapping stays within a small factor of it.
TEST(Quantize, ErrorNearLibimagequant)
{
    const int width = 256, height = 192;
    std::unique_ptr<Img> img = MakePhotoLike(width, height);
    for (int colours : {16, 64, 256}) {
        SCOPED_TRACE(std::to_string(colours) + " colours");
        auto q = std::make_unique<Quantize>();
        ASSERT_TRUE(q->Init(*img, colours, Quantize::MEDIAN_CUT, nullptr, nullptr));
        std::vector<unsigned char> rgba;
        double ours = 0;
        ImgIterator rows(*img);
        do {
            const unsigned char* p = rows.GetRow();
            // Pixels are 3 bytes, blue first; each row's padding is skipped by starting again from
            // GetRow.
            for (int x = 0; x < width; ++x, p += 3) {
                const RGBQUAD e = q->GetColor(q->GetIndex24(const_cast<unsigned char*>(p)));
                ours += (p[0] - e.rgbBlue) * (p[0] - e.rgbBlue) + (p[1] - e.rgbGreen) * (p[1] - e.rgbGreen) +
                        (p[2] - e.rgbRed) * (p[2] - e.rgbRed);
                // Stored as red, green, blue, alpha for libimagequant, fully opaque.
                rgba.insert(rgba.end(), {p[2], p[1], p[0], 255});
            }
        } while (rows.NextRow());

        liq_attr* attr = liq_attr_create();
        ASSERT_NE(attr, nullptr);
        liq_set_max_colors(attr, colours);
        liq_set_speed(attr, 5);
        liq_image* image = liq_image_create_rgba(attr, rgba.data(), width, height, 0);
        liq_result* result = nullptr;
        ASSERT_EQ(liq_image_quantize(image, attr, &result), LIQ_OK);
        // Dithering is off, so its error comes from remapping without error diffusion, as ours
        // does.
        liq_set_dithering_level(result, 0);
        std::vector<unsigned char> indices(static_cast<size_t>(width) * height);
        liq_write_remapped_image(result, image, indices.data(), indices.size());
        const liq_palette* palette = liq_get_palette(result);
        double theirs = 0;
        for (size_t i = 0; i < indices.size(); ++i) {
            const liq_color& c = palette->entries[indices[i]];
            const unsigned char* p = &rgba[4 * i];
            // rgba is in red, green, blue order, matching the palette's r, g and b.
            theirs += (p[0] - c.r) * (p[0] - c.r) + (p[1] - c.g) * (p[1] - c.g) + (p[2] - c.b) * (p[2] - c.b);
        }
        liq_result_destroy(result);
        liq_image_destroy(image);
        liq_attr_destroy(attr);
        const double n = double(width) * height;
        RecordProperty("mse_" + std::to_string(colours),
                       std::to_string(ours / n) + " vs " + std::to_string(theirs / n));
        std::printf("%d colours: mean squared error ours %.2f, libimagequant %.2f\n", colours, ours / n, theirs / n);
        // Ours may be at most twice libimagequant's total squared error at each palette size.
        EXPECT_LE(ours, 2.0 * theirs);
    }
}
