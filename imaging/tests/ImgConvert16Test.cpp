// Conversions into 16, 24 and 32 bits per pixel.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ColorsOptions.h"
#include "Img.h"
#include "ImgIterator.h"
#include "PixelRows.h"

namespace {

// Colours every depth stores exactly (16 bits keeps 5 bits per channel).
const DWORD K = RGB(0, 0, 0), W = RGB(248, 248, 248), R = RGB(248, 0, 0), B = RGB(0, 0, 248), G2 = RGB(8, 16, 24);
// The destination's colour before a copy.
const DWORD M = RGB(0, 248, 0);

// Reads every pixel back as a COLORREF-ordered colour, row after row. The do-while takes the
// current pixel before asking NextStep for another, so even a 1 x 1 image yields its one value.
std::vector<DWORD> ColoursOf(Img& img)
{
    std::unique_ptr<ImgIteratorN> it(img.CreateIterator());
    std::vector<DWORD> out;
    do {
        out.push_back(it->GetPixelColor());
    } while (it->NextStep());
    return out;
}

// Every pixel starts as M, so a pixel a copy leaves out reads back as M. A pixel it writes reads
// as the source colour, and that differs from M because no source colour here has green 248.
std::unique_ptr<Img> Marked(int width, int height, int bpp)
{
    auto img = std::make_unique<Img>(width, height, bpp, false);
    std::unique_ptr<ImgIteratorN> it(img->CreateIterator());
    do {
        it->SetPixel(M);
    } while (it->NextStep());
    return img;
}

// The colour of source pixel (x, y) in the clipping test.
DWORD ClipColour(int x, int y) { return RGB(8 * x, 8 * y + 8, 200); }

// A 10 x 2 source of the depth showing ClipColour (8 bits: through its palette).
std::unique_ptr<Img> ClipSource(int bpp)
{
    // At 16, 24 and 32 bits, pixel (x, y) holds its ClipColour directly. At 8 bits it holds index
    // x + 10y, and the palette loop below gives entry i the colour of column i % 10 and row i /
    // 10; for example, index 13 shows ClipColour(3, 1) = RGB(24, 16, 200). Every channel is a
    // multiple of 8 and at most 248 (200 = 25 x 8), so a 16-bit destination stores these colours
    // without loss.
    std::vector<std::vector<DWORD>> rows(2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            rows[static_cast<size_t>(y)].push_back(bpp == 8 ? DWORD(x + 10 * y) : ClipColour(x, y));
    auto img = FromPixels(bpp, rows);
    if (bpp == 8)
        for (int i = 0; i < 20; ++i) img->SetPaletteEntry(static_cast<unsigned char>(i), ClipColour(i % 10, i / 10));
    return img;
}

}  // namespace

// The frame: S clipped to the source, placed at the origin and clipped to the
// destination, S keeping its top-left corner.
TEST(CopyBits16, Clipping)
{
    // One clipping case holds the copy's arguments and the frame the test expects, in destination
    // coordinates. A w or h of 0 means nothing is written.
    struct Case {
        const char* name;
        CPoint origin;
        CRect srcRect;
        // Destination (dx, dy) .. + (w, h) takes source (sx, sy) ..; the rest is kept.
        int dx, dy, sx, sy, w, h;
    };
    // With coordinates of plus or minus INT_MAX, an origin of INT_MAX plus the width 10 does not
    // fit in int. These cases expect the frames that exact arithmetic gives.
    const int big = INT_MAX;
    // In "srcRect partly left of and above the source", (-4, -1)-(3, 1) clips to (0, 0)-(3, 1) of
    // the 10 x 2 source, and that corner goes to the origin (1, 1). For origin (-3, 0), S keeps
    // its top-left corner, so the destination clip drops source columns 7-9 rather than 0-2.
    // "origin above" likewise writes destination row 0 from source row 0 and drops row 1.
    const Case cases[] = {
        {"whole source", CPoint(0, 0), CRect(0, 0, 10, 2), 0, 0, 0, 0, 10, 2},
        {"srcRect partly left of and above the source", CPoint(1, 1), CRect(-4, -1, 3, 1), 1, 1, 0, 0, 3, 1},
        {"srcRect past the right and bottom", CPoint(2, 1), CRect(7, 0, 20, 5), 2, 1, 7, 0, 3, 2},
        {"origin (-3, 0): columns 0-6 at 0-6", CPoint(-3, 0), CRect(0, 0, 10, 2), 0, 0, 0, 0, 7, 2},
        {"origin above: rows from the top", CPoint(4, -1), CRect(2, 0, 5, 2), 4, 0, 2, 0, 3, 1},
        {"origin past the right edge", CPoint(12, 0), CRect(0, 0, 10, 2), 0, 0, 0, 0, 0, 0},
        {"srcRect outside the source", CPoint(0, 0), CRect(10, 0, 14, 2), 0, 0, 0, 0, 0, 0},
        {"zero-sized srcRect", CPoint(0, 0), CRect(3, 0, 3, 2), 0, 0, 0, 0, 0, 0},
        {"negative width", CPoint(0, 0), CRect(5, 0, 2, 2), 0, 0, 0, 0, 0, 0},
        {"rectangle of +-(2^31 - 1)", CPoint(0, 0), CRect(-big, -big, big, big), 0, 0, 0, 0, 10, 2},
        {"origin at 2^31 - 1", CPoint(big, big), CRect(0, 0, 10, 2), 0, 0, 0, 0, 0, 0},
        {"origin at -(2^31 - 1)", CPoint(-big, 0), CRect(0, 0, 10, 2), 0, 0, 0, 0, 0, 0},
        {"srcRect from -(2^31 - 1) to -(2^31 - 1) + 3", CPoint(0, 0), CRect(-big, 0, -big + 3, 2), 0, 0, 0, 0, 0, 0},
    };
    // Each destination depth is crossed with each source depth. The source is built once per
    // source depth and shared by all cases, while each case gets a freshly marked destination so
    // earlier writes cannot carry over.
    for (int dstBpp : {16, 24, 32})
        for (int srcBpp : {8, 16, 24, 32}) {
            const std::unique_ptr<Img> src = ClipSource(srcBpp);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ": " + std::to_string(srcBpp) + " -> " + std::to_string(dstBpp));
                const std::unique_ptr<Img> dst = Marked(12, 3, dstBpp);
                dst->CopyBits(c.origin, *src, c.srcRect, nullptr);
                std::vector<DWORD> expected;
                // Inside the frame, destination (x, y) shows source (sx + x - dx, sy + y - dy);
                // outside it, the pixel stays M. For example, in "srcRect past the right and
                // bottom", destination (4, 2) shows source (7 + 2, 0 + 1) = (9, 1).
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 12; ++x) {
                        const bool inside = x >= c.dx && x < c.dx + c.w && y >= c.dy && y < c.dy + c.h;
                        expected.push_back(inside ? ClipColour(c.sx + x - c.dx, c.sy + y - c.dy) : M);
                    }
                EXPECT_EQ(Join(ColoursOf(*dst)), Join(expected));
            }
        }
}

// Which source pixels are left out under the source's transparent colour, by
// source depth; palettised sources go through their palette.
TEST(CopyBits16, TransparencyBySourceDepth)
{
    // One transparency case holds the source depth, the key and the palette (empty for
    // direct-colour depths). It also holds the rows as indices or colours, and the colours
    // expected after copying onto an M-filled destination.
    struct Case {
        const char* name;
        int srcBpp;
        DWORD transparent;
        std::vector<DWORD> palette;
        std::vector<std::vector<DWORD>> rows;
        std::vector<DWORD> expected;
    };
    // The 4- and 8-bit cases use this order: index 0 is K, 1 is W, 2 is R and 3 is B.
    const std::vector<DWORD> pal = {K, W, R, B};
    // For palettised keys, the cases expect only the bits an index can hold to count: 0x13 leaves
    // out 4-bit index 3, and 0x102 leaves out 8-bit index 2. A 1-bit source leaves out index 1 for
    // t = 0 and t = 5 alike. At 16 bits the key is reduced like a pixel: 255 >> 3 = 31 puts
    // RGB(255, 0, 0) at 7C00, the word R is stored as. At 24 bits the key is read as the
    // little-endian word of the stored blue, green and red bytes. So 0x00FF0000 matches red 255,
    // and 0x000000F8 matches blue 248 (B).
    const Case cases[] = {
        {"1 bit, no transparency: both colours", 1, Img::COPAQUE, {B, R}, {{0, 1, 1, 0}}, {B, R, R, B}},
        {"1 bit, t = 0: black written, white kept", 1, 0, {K, W}, {{0, 1, 0, 1}, {1, 1, 0, 0}},
         {K, M, K, M, M, M, K, K}},
        {"1 bit, t = 5: index 1 left out all the same", 1, 5, {R, B}, {{0, 1, 0, 1}}, {R, M, R, M}},
        {"4 bits, t's low nibble 3 left out", 4, 0x13, pal, {{3, 2, 1, 3}, {0, 3, 3, 2}}, {M, R, W, M, K, M, M, R}},
        {"4 bits, no transparency", 4, Img::COPAQUE, pal, {{3, 2, 1, 0}}, {B, R, W, K}},
        {"8 bits, index 200 left out", 8, 200, {K, W, R, B}, {{200, 2, 1, 200}, {0, 3, 200, 2}},
         {M, R, W, M, K, B, M, R}},
        {"8 bits, t 0x102: its low byte 2 left out", 8, 0x102, pal, {{2, 1, 0, 3}}, {M, W, K, B}},
        {"16 bits, RGB(255, 0, 0) leaves 7C00 out on every row", 16, RGB(255, 0, 0), {}, {{R, B, R, W}, {B, R, R, K}},
         {M, B, M, W, B, M, M, K}},
        {"24 bits, 0x00FF0000 leaves bytes 00 00 FF out", 24, 0x00FF0000, {},
         {{RGB(255, 0, 0), B, W, RGB(255, 0, 0)}, {K, RGB(255, 0, 0), B, K}}, {M, B, W, M, K, M, B, K}},
        {"24 bits, 0x000000F8 leaves bytes F8 00 00 out", 24, 0x000000F8, {}, {{R, B, W, B}}, {R, M, W, M}},
    };
    // All three destination depths must show the same colours, because every colour used survives
    // 16-bit storage.
    for (int dstBpp : {16, 24, 32})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " -> " + std::to_string(dstBpp));
            auto src = FromPixels(c.srcBpp, c.rows);
            for (size_t i = 0; i < c.palette.size(); ++i)
                src->SetPaletteEntry(static_cast<unsigned char>(i), c.palette[i]);
            // Entry 200 gets G2, so the 8-bit key 200 names a real palette colour. The case keyed
            // on 200 expects each pixel with that index to stay M.
            if (c.srcBpp == 8) src->SetPaletteEntry(200, G2);
            src->SetTransparentColor(c.transparent);
            // The destination is sized to the source, so the expected list covers every
            // destination pixel.
            auto dst = Marked(src->GetWidth(), src->GetHeight(), dstBpp);
            dst->CopyBits(*src, nullptr);
            EXPECT_EQ(Join(ColoursOf(*dst)), Join(c.expected));
        }
}

// A 32-bit source with a transparent colour is blended by its alpha; a 32-bit
// destination keeps its alpha then, and takes the source's on a plain copy.
TEST(CopyBits16, AlphaBlending)
{
    // One alpha case holds the raw bytes of one 32-bit source pixel in stored order (blue, green,
    // red, alpha). It also holds the destination's raw bytes before the copy and the bytes
    // expected after it.
    struct Case {
        const char* name;
        int dstBpp;
        DWORD transparent;
        std::vector<unsigned char> src, dst, expected;
    };
    // The numbers fit dst + (src - dst) x alpha / 255. For "alpha 64 of 200 over 100", (200 x 64 +
    // 100 x 191) / 255 is about 125.1, giving 125. For "16 <- 32 blends", word 7FFF expands to 248
    // per channel, and black at alpha 128 brings that to about 123.5. That truncates to 15 in each
    // 5-bit field, and 15 in all three fields is word 3DEF, stored as EF 3D. Any key but COPAQUE,
    // even 0x12345678, selects blending.
    const Case cases[] = {
        {"alpha 0 over 24 bits leaves it", 24, 0, {255, 255, 255, 0}, {10, 20, 30}, {10, 20, 30}},
        {"alpha 255 copies the colour", 24, 0, {1, 2, 3, 255}, {10, 20, 30}, {1, 2, 3}},
        {"alpha 128 of white over black", 24, 0, {255, 255, 255, 128}, {0, 0, 0}, {128, 128, 128}},
        {"alpha 64 of 200 over 100", 24, 0, {200, 200, 200, 64}, {100, 100, 100}, {125, 125, 125}},
        {"no transparency: alpha dropped", 24, Img::COPAQUE, {1, 2, 3, 0}, {10, 20, 30}, {1, 2, 3}},
        {"32 blended keeps the destination's alpha", 32, 0, {255, 255, 255, 128}, {0, 0, 0, 77}, {128, 128, 128, 77}},
        {"32 blended, any t but COPAQUE", 32, 0x12345678, {1, 2, 3, 255}, {9, 9, 9, 9}, {1, 2, 3, 9}},
        {"32 row copy takes the source's alpha", 32, Img::COPAQUE, {1, 2, 3, 4}, {9, 9, 9, 9}, {1, 2, 3, 4}},
        {"16 <- 32 blends over the expanded word", 16, 0, {0, 0, 0, 128}, {0xFF, 0x7F}, {0xEF, 0x3D}},
        {"16 <- 32 alpha 0 keeps the word", 16, 0, {0, 0, 0, 0}, {0xFF, 0x7F}, {0xFF, 0x7F}},
        {"16 <- 32 without transparency ignores alpha", 16, Img::COPAQUE, {255, 255, 255, 0}, {0, 0}, {0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In a 1 x 1 image the first row starts with the whole pixel, so memcpy sets the pixel in
        // stored byte order.
        Img src(1, 1, 32, false), dst(1, 1, c.dstBpp, false);
        std::memcpy(RowOf(src, 0), c.src.data(), 4);
        std::memcpy(RowOf(dst, 0), c.dst.data(), c.dst.size());
        src.SetTransparentColor(c.transparent);
        dst.CopyBits(src, nullptr);
        // Only c.dst.size() bytes are compared (2, 3 or 4 by depth), so bytes past the pixel are
        // ignored.
        EXPECT_EQ(Join(std::vector<unsigned char>(RowOf(dst, 0), RowOf(dst, 0) + c.dst.size())), Join(c.expected));
    }
}

// Reduction to 16 bits by truncation and expansion of a word.
TEST(CopyBits16, ReductionAndExpansion)
{
    // One single-pixel conversion case holds the raw source bytes, the raw destination bytes
    // before the copy and the bytes expected after it.
    struct Case {
        const char* name;
        int srcBpp;
        std::vector<unsigned char> src;
        int dstBpp;
        std::vector<unsigned char> dst, expected;
    };
    // Reduction keeps the top 5 bits of each channel. Blue 8, green 16 and red 248 give 1, 2 and
    // 31, and 31 << 10 | 2 << 5 | 1 is 7C41, stored as 41 7C. Since 7 >> 3 is 0, (7, 7, 7) turns
    // the word FFFF into 0. Expansion shifts back by 3 without filling the low bits: 0421 holds 1
    // in each field and gives 8, and 7FFF gives F8 rather than FF. A 32-bit destination keeps its
    // own alpha byte 0x42.
    const Case cases[] = {
        {"(255, 255, 255) -> 7FFF", 24, {255, 255, 255}, 16, {0, 0}, {0xFF, 0x7F}},
        {"(7, 7, 7) -> 0", 24, {7, 7, 7}, 16, {0xFF, 0xFF}, {0, 0}},
        {"blue 8, green 16, red 248", 24, {8, 16, 248}, 16, {0, 0}, {0x41, 0x7C}},
        {"32 bits, alpha ignored", 32, {255, 255, 255, 0}, 16, {0, 0}, {0xFF, 0x7F}},
        {"7FFF -> F8 F8 F8", 16, {0xFF, 0x7F}, 24, {1, 2, 3}, {0xF8, 0xF8, 0xF8}},
        {"7FFF -> F8 F8 F8, alpha kept", 16, {0xFF, 0x7F}, 32, {1, 2, 3, 0x42}, {0xF8, 0xF8, 0xF8, 0x42}},
        {"0421 -> 08 08 08", 16, {0x21, 0x04}, 24, {0, 0, 0}, {8, 8, 8}},
        {"16 -> 16 copies the word, bit 15 too", 16, {0xFF, 0xFF}, 16, {0, 0}, {0xFF, 0xFF}},
        {"24 -> 32 keeps the alpha", 24, {1, 2, 3}, 32, {9, 9, 9, 0x42}, {1, 2, 3, 0x42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Img src(1, 1, c.srcBpp, false), dst(1, 1, c.dstBpp, false);
        std::memcpy(RowOf(src, 0), c.src.data(), c.src.size());
        std::memcpy(RowOf(dst, 0), c.dst.data(), c.dst.size());
        dst.CopyBits(src, nullptr);
        EXPECT_EQ(Join(std::vector<unsigned char>(RowOf(dst, 0), RowOf(dst, 0) + c.dst.size())), Join(c.expected));
    }
}

// A flat area of 100 reduces to 96 by truncation and keeps its mean with
// Floyd-Steinberg diffusion; method 2 writes nothing.
TEST(CopyBits16, DitheringKeepsTheMean)
{
    // One dithering case holds the source depth and the ColorsOptions method, or -1 for no
    // options. It also says whether the source's alpha handling is switched on, and gives the
    // range each channel's mean must fall in.
    struct Case {
        int srcBpp;
        int method;
        bool transparent;
        double low, high;
    };
    // With every byte at 100, the reduced value is 100 >> 3 << 3 = 96, so truncation gives a mean
    // of exactly 96. Diffusion carries the lost 4 onward, and the mean is expected to come back
    // within 1 of 100.
    const Case cases[] = {
        {24, -1, false, 96, 96},  // no options
        {24, ColorsOptions::CLOSEST, false, 96, 96},
        {24, ColorsOptions::FLOYD_STEINBERG, false, 99, 101},
        {32, ColorsOptions::CLOSEST, false, 96, 96},
        {32, ColorsOptions::FLOYD_STEINBERG, false, 99, 101},
        // Alpha 255 blended over the destination: the source value.
        {32, ColorsOptions::FLOYD_STEINBERG, true, 99, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.srcBpp) + " bits, method " + std::to_string(c.method));
        Img src(64, 64, c.srcBpp, false), dst(64, 64, 16, false);
        FillBytes(src, 100);
        // Alpha 255 makes a blended copy equal a plain one, so the transparent case can share the
        // same range.
        if (c.srcBpp == 32) src.SetAlpha(255);
        if (c.transparent) src.HandleAlpha(true);
        std::unique_ptr<ColorsOptions> options;
        if (c.method >= 0) options = std::make_unique<ColorsOptions>(static_cast<ColorsOptions::Method>(c.method));
        dst.CopyBits(src, options.get());
        double sum[3] = {0, 0, 0};
        // Each of the three low bytes of the read-back colours is summed. In COLORREF order,
        // channel 0 is red, 1 green and 2 blue.
        for (DWORD v : ColoursOf(dst))
            for (int ch = 0; ch < 3; ++ch) sum[ch] += double(v >> (8 * ch) & 0xFF);
        for (int ch = 0; ch < 3; ++ch) {
            const double mean = sum[ch] / (64 * 64);
            EXPECT_GE(mean, c.low) << "channel " << ch;
            EXPECT_LE(mean, c.high) << "channel " << ch;
        }
    }
    // Method 2 is expected to leave the destination untouched. The destination is filled by Noise
    // first, and its raw bytes must match byte for byte afterwards.
    for (int srcBpp : {24, 32}) {
        SCOPED_TRACE(std::to_string(srcBpp) + " bits, method 2");
        Img src(8, 8, srcBpp, false), dst(8, 8, 16, false);
        FillBytes(src, 100);
        Noise(dst, 7);
        const std::vector<unsigned char> before = BytesOf(dst);
        auto other = std::make_unique<ColorsOptions>(static_cast<ColorsOptions::Method>(2));
        dst.CopyBits(src, other.get());
        EXPECT_EQ(BytesOf(dst), before);
    }
}

// Rows run in a serpentine: left to right on an even destination row, right
// to left on an odd one; a left-out pixel still passes its error on.
TEST(CopyBits16, DiffusionSerpentine)
{
    // One serpentine case holds the destination row that the single source row lands on, and
    // whether source pixel 0 is left out. It also holds the expected red channel of that row's
    // eight pixels.
    struct Case {
        const char* name;
        int dstRow;
        bool transparentFirst;
        std::vector<DWORD> expected;  // one channel, 8 pixels
    };
    // 103 = 96 + 7: the error 7 gives the next pixel 106 -> 104, whose error 2 is lost.
    const std::vector<DWORD> forward = {96, 104, 96, 104, 96, 104, 96, 104};
    // backward mirrors forward because an odd destination row is walked from the right, so the
    // error chain starts at column 7.
    const std::vector<DWORD> backward = {104, 96, 104, 96, 104, 96, 104, 96};
    // The origin's y picks the destination row, so rows 0 to 3 exercise both parities twice.
    const Case cases[] = {
        {"row 0 from the left", 0, false, forward},
        {"row 1 from the right", 1, false, backward},
        {"row 2 from the left", 2, false, forward},
        {"row 3 from the right", 3, false, backward},
        {"left-out pixel 0 still diffuses", 0, true, {248, 104, 96, 104, 96, 104, 96, 104}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Img src(8, 1, 24, false), dst(8, 4, 16, false);
        FillBytes(src, 103);
        // Every destination byte starts as FF, so a left-out pixel reads back as word FFFF, whose
        // red field gives 248.
        FillBytes(dst, 0xFF);
        // 0x00676767 is the little-endian word of bytes 67 67 67, all channels at 103, which
        // matches the fill. The next loop raises the blue byte of pixels 1-7 to 104, so only pixel
        // 0 stays keyed, while their red stays 103.
        if (c.transparentFirst) src.SetTransparentColor(0x00676767);
        if (c.transparentFirst)
            for (int x = 1; x < 8; ++x) RowOf(src, 0)[3 * x] = 104;  // blue differs: not left out
        auto fs = std::make_unique<ColorsOptions>(ColorsOptions::FLOYD_STEINBERG);
        dst.CopyBits(CPoint(0, c.dstRow), src, CRect(0, 0, 8, 1), fs.get());
        std::vector<DWORD> red;
        const unsigned char* row = RowOf(dst, c.dstRow);
        // The little-endian 16-bit word is rebuilt from two bytes. Shifting by 7 moves the red
        // field (bits 10-14) to bits 3-7, so & 0xF8 gives the expanded red; for example, word 7C00
        // gives 248.
        for (int x = 0; x < 8; ++x) red.push_back(DWORD((row[2 * x] | row[2 * x + 1] << 8) >> 7 & 0xF8));
        EXPECT_EQ(Join(red), Join(c.expected));
    }
}
