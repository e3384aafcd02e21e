/*
 * Exercises Img::CopyBits into 1, 4 and 8 bits per pixel: colours mapped onto a ColorsOptions map
 * by nearest colour or Floyd-Steinberg diffusion, index copies between equal palettised depths,
 * 1-bit sources onto the nearest palette entries, a 1-bit mask when no options are given,
 * transparency keys, and the exception raised when needed options are missing. One-row images are
 * built and read back through ImgIteratorN. Whole raw rows are filled and compared through
 * ImgIterator, so a write that should not happen shows up, padding included. A last test writes
 * the diffused image and its 16-colour palette as PPM files and runs ImageMagick's convert on the
 * same input. It then compares both results' local averages against the source image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "ColorsOptions.h"
#include "Img.h"
#include "ImgIterator.h"
#include "TestFolder.h"
#include "TestImages.h"

namespace {

// The pixel values of an image (indices, or COLORREF-ordered colours), row after row.
std::vector<DWORD> Pixels(Img& img)
{
    std::unique_ptr<ImgIteratorN> it(img.CreateIterator());
    std::vector<DWORD> out;
    do {
        out.push_back(it->GetPixel());
    } while (it->NextStep());
    return out;
}

// An image of one row with the given pixel values (as ImgIteratorN::SetPixel takes them).
std::unique_ptr<Img> Row(int bpp, const std::vector<DWORD>& values)
{
    // Width is the number of values and height is 1. Each value is set before its step, and the
    // result of the final NextStep is ignored since no value follows.
    auto img = std::make_unique<Img>(static_cast<int>(values.size()), 1, bpp, false);
    std::unique_ptr<ImgIteratorN> it(img->CreateIterator());
    for (DWORD v : values) {
        it->SetPixel(v);
        it->NextStep();
    }
    return img;
}

// Every byte of every row, up to GetBytesPerLine, is set. So a 4-bit fill of 0x55 gives index 5 in
// both nibbles, and a 1-bit fill lays down the byte's bit pattern.
void Fill(Img& img, unsigned char byte)
{
    ImgIterator it(img);
    do {
        std::memset(it.GetRow(), byte, static_cast<size_t>(img.GetBytesPerLine()));
    } while (it.NextRow());
}

// Returns the raw bytes of all rows at their full GetBytesPerLine length. Tests compare these
// before and after a copy to show that nothing was written.
std::vector<unsigned char> PixelBytes8(Img& img)
{
    std::vector<unsigned char> out;
    ImgIterator it(img);
    do {
        out.insert(out.end(), it.GetRow(), it.GetRow() + img.GetBytesPerLine());
    } while (it.NextRow());
    return out;
}

// Joins the values as space-separated decimals; for example, {0, 15} gives "0 15", the form of the
// expected strings.
std::string Text(const std::vector<DWORD>& v)
{
    std::string s;
    for (DWORD x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
}

// Runs the body and returns the code of any Img::Exception it throws, or -1 when it returns
// normally. Other exceptions pass through.
int CodeOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const Img::Exception& e) {
        return e.code;
    }
    return -1;
}

// RGBQUAD stores blue, green and red, then a reserved byte set to 0, hence the reversed order of
// the fields.
RGBQUAD Quad8(int red, int green, int blue) { return RGBQUAD{BYTE(blue), BYTE(green), BYTE(red), 0}; }

// Colours every depth stores exactly (16 bits keeps 5 bits per channel).
const DWORD kBlack = RGB(0, 0, 0), kWhite = RGB(248, 248, 248), kRed = RGB(248, 0, 0), kGreen = RGB(0, 248, 0);
// These are the same four colours as the constants above, so a colour's map index is its position
// here: black 0, white 1, red 2, green 3.
const RGBQUAD kMap[4] = {Quad8(0, 0, 0), Quad8(248, 248, 248), Quad8(248, 0, 0), Quad8(0, 248, 0)};

// SetCMap's result is checked with EXPECT_TRUE, so a rejected map fails the test, but the options
// are still returned and used.
std::unique_ptr<ColorsOptions> Options(ColorsOptions::Method method, const RGBQUAD* map, int count)
{
    auto o = std::make_unique<ColorsOptions>(method);
    EXPECT_TRUE(o->SetCMap(map, count));
    return o;
}

// A source of the depth showing the colours: palettised ones through a
// palette in another order than the map.
std::unique_ptr<Img> Source(int bpp, const std::vector<DWORD>& colours)
{
    if (bpp > 8) return Row(bpp, colours);
    // At 1 bit only black and white exist. At 4 and 8 bits, the palette order (green, black, red,
    // white) differs from kMap's, so passing source indices straight through would give wrong
    // entries; for example, green is source index 0 but map entry 3.
    const std::vector<DWORD> palette = bpp == 1 ? std::vector<DWORD>{kBlack, kWhite}
                                                : std::vector<DWORD>{kGreen, kBlack, kRed, kWhite};
    std::vector<DWORD> indices;
    // A colour missing from the palette gets no index and would shorten the row. The callers shown
    // pass only palette colours.
    for (DWORD c : colours)
        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i] == c) indices.push_back(static_cast<DWORD>(i));
    auto img = Row(bpp, indices);
    for (size_t i = 0; i < palette.size(); ++i) img->SetPaletteEntry(static_cast<unsigned char>(i), palette[i]);
    return img;
}

}  // namespace

// Every member into 1, 4 and 8 bits maps colours of the map to their entries
// by nearest colour and by diffusion (no error to spread); method 2 writes nothing.
TEST(CopyBits8, EveryMemberMapsExactColours)
{
    // The four map colours appear twice each. two uses only black and white, since a 1-bit source
    // can show nothing else.
    const std::vector<DWORD> four = {kWhite, kBlack, kRed, kGreen, kGreen, kRed, kBlack, kWhite};
    const std::vector<DWORD> two = {kWhite, kBlack, kBlack, kWhite, kWhite, kWhite, kBlack, kBlack};
    for (int dstBpp : {1, 4, 8})
        for (int srcBpp : {1, 4, 8, 16, 24, 32})
            for (int method : {0, 1, 2}) {
                SCOPED_TRACE(std::to_string(srcBpp) + " -> " + std::to_string(dstBpp) + " bits, method " +
                             std::to_string(method));
                const std::vector<DWORD>& colours = srcBpp == 1 ? two : four;
                std::unique_ptr<Img> src = Source(srcBpp, colours);
                Img dst(8, 1, dstBpp, false);
                // A 1-bit destination gets the first two map entries, black and white; wider ones
                // get all four.
                dst.SetPalette(kMap, dstBpp == 1 ? 2 : 4, 0);
                // 0xA5 lets the method-2 check see any write. It also means a result of all zeros
                // cannot pass by chance.
                Fill(dst, 0xA5);
                const std::vector<unsigned char> before = PixelBytes8(dst);
                auto options = Options(static_cast<ColorsOptions::Method>(method), kMap, 4);
                dst.CopyBits(*src, options.get());
                // Method 2 is expected to write nothing, except from a 1-bit source, which ignores
                // the options as OneBitOntoNearestEntries shows.
                if (method == 2 && srcBpp != 1) {
                    EXPECT_EQ(PixelBytes8(dst), before);
                    continue;
                }
                // The expected index is the colour's position in kMap. A 1-bit destination expects
                // 0 for black and 1 for every other colour, so red and green come out as 1.
                std::vector<DWORD> expected;
                for (DWORD c : colours) {
                    DWORD index = 0;
                    for (DWORD i = 0; i < 4; ++i)
                        if (RGB(kMap[i].rgbRed, kMap[i].rgbGreen, kMap[i].rgbBlue) == c) index = i;
                    expected.push_back(dstBpp == 1 ? index != 0 : index);
                }
                EXPECT_EQ(Text(Pixels(dst)), Text(expected));
            }
}

TEST(CopyBits8, BlackAndWhiteIntoOneBit)
{
    // These are indices 0 and 255 of an 8-bit source with no palette set. The case expects 0 to
    // land on black and 255 on white.
    std::unique_ptr<Img> src = Row(8, {0, 255, 255, 0, 255});
    Img dst(5, 1, 1, false);
    const RGBQUAD bw[2] = {Quad8(0, 0, 0), Quad8(255, 255, 255)};
    auto options = Options(ColorsOptions::CLOSEST, bw, 2);
    dst.CopyBits(*src, options.get());
    EXPECT_EQ(Text(Pixels(dst)), "0 1 1 0 1");
}

// Grey 128 diffused onto black and white: half the bits, evenly; the first
// row runs from the left on an even destination row, from the right on an odd one.
TEST(CopyBits8, GreyDiffusedIntoOneBit)
{
    const int size = 64;
    Img grey(size, size, 24, false);
    Fill(grey, 128);
    const RGBQUAD bw[2] = {Quad8(0, 0, 0), Quad8(255, 255, 255)};
    for (int top : {0, 1}) {
        SCOPED_TRACE("D.top " + std::to_string(top));
        // The destination is one row taller than the source, so placing the source at top = 1
        // still fits whole.
        Img dst(size, size + 1, 1, false);
        auto options = Options(ColorsOptions::FLOYD_STEINBERG, bw, 2);
        dst.CopyBits(CPoint(0, top), grey, CRect(0, 0, size, size), options.get());
        ImgIterator1 it(dst);
        // Reads one bit by moving the 1-bit iterator; GetPixel gives the raw 0 or 1.
        auto bit = [&](int x, int y) {
            it.SetPos(x, y);
            return static_cast<int>(it.GetPixel());
        };
        int total = 0;
        // Each 8 x 8 block must hold 26 to 38 set bits out of 64 (32 plus or minus 6). The whole
        // image must come within 4096 / 50, which is 81 by integer division, of 2048.
        for (int by = 0; by < size; by += 8)
            for (int bx = 0; bx < size; bx += 8) {
                int set = 0;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) set += bit(bx + x, top + by + y);
                EXPECT_GE(set, 26) << "block " << bx << "," << by;
                EXPECT_LE(set, 38) << "block " << bx << "," << by;
                total += set;
            }
        EXPECT_NEAR(total, size * size / 2, size * size / 50);
        // The first pixel in travel order is white, the next one black.
        if (top == 0) {
            // 128 is 127 from white and 128 from black, so it goes white. 7/16 of its error of
            // -127 is about -55, which leaves about 73 for the next pixel, so that one goes black.
            EXPECT_EQ(bit(0, 0), 1);
            EXPECT_EQ(bit(1, 0), 0);
            EXPECT_EQ(bit(size - 1, 0), 0);
        } else {
            // On odd row 1 the walk starts at column size - 1, so the same pattern appears
            // mirrored.
            EXPECT_EQ(bit(size - 1, 1), 1);
            EXPECT_EQ(bit(size - 2, 1), 0);
            EXPECT_EQ(bit(0, 1), 0);
        }
    }
}

TEST(CopyBits8, OneBitOntoNearestEntries)
{
    // One case of a 1-bit source copied onto a wider destination without options holds the
    // destination depth, the key and the expected indices.
    struct Case {
        const char* name;
        int dstBpp;
        DWORD transparent;
        const char* expected;
    };
    // Index 0 lands on entry 0, and index 1 on 15 at 4 bits or 255 at 8 bits. With a key other
    // than COPAQUE, index 1 is left out for keys 0 and 7 alike, so those pixels keep the fill
    // value 5.
    const Case cases[] = {
        {"4-bit grey ramp", 4, Img::COPAQUE, "0 15 15 0 15"},
        {"4-bit, transparent: only black written", 4, 0, "0 5 5 0 5"},
        {"8-bit grey ramp", 8, Img::COPAQUE, "0 255 255 0 255"},
        {"8-bit, transparent", 8, 7, "0 5 5 0 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Img> src = Row(1, {0, 1, 1, 0, 1});
        src->SetTransparentColor(c.transparent);
        Img dst(5, 1, c.dstBpp, false);
        // 0x55 holds 5 in both nibbles, so kept 4-bit pixels read 5 like kept 8-bit ones.
        Fill(dst, c.dstBpp == 4 ? 0x55 : 5);
        dst.CopyBits(*src, nullptr);
        EXPECT_EQ(Text(Pixels(dst)), c.expected);
    }
    // Ties go to the lowest entry; the options are not consulted.
    std::unique_ptr<Img> src = Row(1, {0, 1});
    // Source index 1 becomes (100, 100, 100). Destination entries 3 and 9 each differ from it by 1
    // in a single channel, a tie the case expects to go to 3. Index 0 still lands on entry 0.
    src->SetPaletteEntry(1, 100, 100, 100);
    Img dst(2, 1, 4, false);
    dst.SetPaletteEntry(3, 100, 100, 101);
    dst.SetPaletteEntry(9, 100, 101, 100);
    // Method 2 writes nothing for other sources, so passing it here shows that a 1-bit source
    // ignores the options.
    auto options = Options(static_cast<ColorsOptions::Method>(2), kMap, 4);
    dst.CopyBits(*src, options.get());
    EXPECT_EQ(Text(Pixels(dst)), "0 3");
}

TEST(CopyBits8, IndexCopies)
{
    // One index copy between equal depths holds the depth, origin, source rectangle and key, and
    // the indices expected after a fill of 10.
    struct Case {
        const char* name;
        int bpp;
        CPoint origin;
        CRect srcRect;
        DWORD transparent;
        const char* expected;
    };
    const CRect all(0, 0, 8, 1);
    // The source row holds 1 to 8. A 4-bit key compares its low nibble, so 0x12 leaves out index
    // 2. The 8-bit key 259 leaves nothing out although its low byte is 3. A negative origin keeps
    // the source's left edge: at (-2, 0), source columns 0-5 land at 0-5, and the last two keep
    // 10.
    const Case cases[] = {
        {"4 bits to an odd column", 4, CPoint(1, 0), CRect(0, 0, 4, 1), Img::COPAQUE, "10 1 2 3 4 10 10 10"},
        {"4 bits from an odd column", 4, CPoint(0, 0), CRect(1, 0, 4, 1), Img::COPAQUE, "2 3 4 10 10 10 10 10"},
        {"4 bits, index 2 transparent", 4, CPoint(1, 0), CRect(0, 0, 4, 1), 0x12, "10 1 10 3 4 10 10 10"},
        {"8 bits", 8, CPoint(0, 0), all, Img::COPAQUE, "1 2 3 4 5 6 7 8"},
        {"8 bits, index 3 transparent", 8, CPoint(0, 0), all, 3, "1 2 10 4 5 6 7 8"},
        {"8 bits, 259 matches nothing", 8, CPoint(0, 0), all, 259, "1 2 3 4 5 6 7 8"},
        {"origin (-2, 0): S.left at column 0", 8, CPoint(-2, 0), all, Img::COPAQUE, "1 2 3 4 5 6 10 10"},
        {"origin (5, 0)", 8, CPoint(5, 0), all, Img::COPAQUE, "10 10 10 10 10 1 2 3"},
        {"source rectangle beyond the source", 8, CPoint(0, 0), CRect(-3, -1, 100, 9), Img::COPAQUE, "1 2 3 4 5 6 7 8"},
        {"origin beyond the destination", 8, CPoint(8, 0), all, Img::COPAQUE, "10 10 10 10 10 10 10 10"},
        {"origin above the destination", 8, CPoint(0, -1), all, Img::COPAQUE, "10 10 10 10 10 10 10 10"},
        {"empty source rectangle", 8, CPoint(0, 0), CRect(3, 0, 3, 1), Img::COPAQUE, "10 10 10 10 10 10 10 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Img> src = Row(c.bpp, {1, 2, 3, 4, 5, 6, 7, 8});
        src->SetTransparentColor(c.transparent);
        Img dst(8, 1, c.bpp, false);
        // 0xAA holds 10 in both nibbles, so both depths start with every index at 10.
        Fill(dst, c.bpp == 4 ? 0xAA : 10);
        dst.CopyBits(c.origin, *src, c.srcRect, nullptr);
        EXPECT_EQ(Text(Pixels(dst)), c.expected);
    }
}

// Without options a 1-bit destination takes a mask: 0 where the source's
// transparency rule matches (applied to COPAQUE too), else 1.
TEST(CopyBits8, MaskMode)
{
    // Turns a 15-bit word into the COLORREF-ordered value SetPixel takes. Red bits 10-14 go to the
    // low byte, green bits 5-9 to the second and blue bits 0-4 to the third, each shifted up by 3,
    // so word(0x7C00) is RGB(248, 0, 0).
    auto word = [](unsigned w) { return DWORD((w >> 10 & 31) << 3 | (w >> 5 & 31) << 11 | (w & 31) << 19); };
    // One mask case holds the source depth, the pixels in the form SetPixel takes, the key and the
    // expected bits.
    struct Case {
        const char* name;
        int bpp;
        std::vector<DWORD> pixels;
        DWORD transparent;
        const char* expected;
    };
    // With COPAQUE, the rule still picks a value by depth: 4-bit index 15, 16-bit word 7FFF and
    // 24-bit white give 0, while (255, 255, 254) gives 1 and 8 bits gives all ones. The 16-bit key
    // 0x000000FF, which is RGB(255, 0, 0), reduces to 7C00. At 32 bits only alpha counts, whatever
    // the key: alpha 0x7F (127) gives 0 and 0x80 (128) gives 1.
    const Case cases[] = {
        {"4 bits, COPAQUE: index 15", 4, {15, 0, 14, 15}, Img::COPAQUE, "0 1 1 0"},
        {"4 bits, index 3", 4, {3, 0, 15, 3}, 0x103, "0 1 1 0"},
        {"8 bits, COPAQUE: all ones", 8, {255, 0, 15, 1}, Img::COPAQUE, "1 1 1 1"},
        {"8 bits, index 15", 8, {255, 0, 15, 1}, 15, "1 1 0 1"},
        {"16 bits, COPAQUE: word 7FFF", 16, {word(0x7FFF), 0, word(0x7C00), word(0x7FFF)}, Img::COPAQUE, "0 1 1 0"},
        {"16 bits, red: word 7C00", 16, {word(0x7FFF), 0, word(0x7C00), word(0x7C00)}, 0x000000FF, "1 1 0 0"},
        {"24 bits, COPAQUE: white", 24, {RGB(255, 255, 255), 0, RGB(255, 255, 254)}, Img::COPAQUE, "0 1 1"},
        {"24 bits, 0x00FF0000: red", 24, {RGB(255, 0, 0), RGB(0, 0, 255), 0}, 0x00FF0000, "0 1 1"},
        {"32 bits by alpha", 32, {0x7F000000, 0x80000000, 0x00FFFFFF, 0xFF000000}, 0x00FF0000, "0 1 0 1"},
        {"32 bits by alpha, COPAQUE", 32, {0x7F000000, 0x80000000, 0x00FFFFFF, 0xFF000000}, Img::COPAQUE, "0 1 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Img> src = Row(c.bpp, c.pixels);
        src->SetTransparentColor(c.transparent);
        Img dst(static_cast<int>(c.pixels.size()), 1, 1, false);
        // 0x5A mixes set and clear bits, so a copy that writes nothing cannot match every case.
        Fill(dst, 0x5A);
        dst.CopyBits(*src, nullptr);
        EXPECT_EQ(Text(Pixels(dst)), c.expected);
    }
}

// Transparent pixels keep the destination; in diffusion they are still
// mapped and spread their error, so the others come out as without a key.
TEST(CopyBits8, TransparencyBySourceDepth)
{
    // Every source palette and every ColorsOptions map in these cases uses this map, with blue at
    // entry 3.
    const RGBQUAD map[4] = {Quad8(0, 0, 0), Quad8(255, 255, 255), Quad8(255, 0, 0), Quad8(0, 0, 255)};
    struct Case {
        const char* name;
        int srcBpp, dstBpp;
        std::vector<DWORD> pixels;
        DWORD transparent;
        int method;
        const char* expected;
    };
    // The 24-bit key 0x00FF0000 leaves out only RGB(255, 0, 0), while (250, 5, 5) still maps to
    // red, entry 2. 32-bit sources are keyed by alpha: 0x00FFFFFF and 0x000000FF have alpha 0 and
    // are left out under method 0 and method 1 alike. A 1-bit source copied into 1 bit ignores the
    // key and writes all three pixels.
    const Case cases[] = {
        {"24 into 8, pure red out",
         24,
         8,
         {RGB(255, 0, 0), RGB(250, 5, 5), RGB(255, 255, 255), RGB(255, 0, 0)},
         0x00FF0000,
         0,
         "9 2 1 9"},
        {"24 into 8, no key", 24, 8, {RGB(255, 0, 0), RGB(250, 5, 5), RGB(255, 255, 255)}, Img::COPAQUE, 0, "2 2 1"},
        {"16 into 4, 7C00 out", 16, 4, {RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0)}, 0x000000FF, 0, "9 3 9"},
        {"32 into 1, alpha 0 out", 32, 1, {0x00FFFFFF, 0xFFFFFFFF, 0x000000FF, 0xFF0000FF}, 0, 0, "0 1 0 1"},
        {"32 into 8, alpha 0 out", 32, 8, {0x00FFFFFF, 0xFFFFFFFF, 0x000000FF, 0xFF0000FF}, 0, 1, "9 1 9 2"},
        {"32 into 8, COPAQUE", 32, 8, {0x00FFFFFF, 0xFFFFFFFF, 0x000000FF, 0xFF0000FF}, Img::COPAQUE, 0, "1 1 2 2"},
        {"4 into 8, index 2 out", 4, 8, {0, 1, 2, 3}, 2, 0, "0 1 9 3"},
        {"8 into 4, index 1 out", 8, 4, {0, 1, 2, 3}, 1, 1, "0 9 2 3"},
        {"1 into 1, key not consulted", 1, 1, {1, 0, 1}, 0, 0, "1 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Img> src = Row(c.srcBpp, c.pixels);
        // A 1-bit source takes only the first two map entries, black and white.
        if (c.srcBpp <= 8) src->SetPalette(map, c.srcBpp == 1 ? 2 : 4, 0);
        src->SetTransparentColor(c.transparent);
        Img dst(static_cast<int>(c.pixels.size()), 1, c.dstBpp, false);
        // Left-out pixels keep this fill: 0 at 1 bit, 9 in each nibble of 0x99 at 4 bits, and 9 at
        // 8 bits.
        Fill(dst, c.dstBpp == 1 ? 0x00 : c.dstBpp == 4 ? 0x99 : 9);
        auto options = Options(static_cast<ColorsOptions::Method>(c.method), map, 4);
        dst.CopyBits(*src, options.get());
        EXPECT_EQ(Text(Pixels(dst)), c.expected);
    }
}

TEST(CopyBits8, DiffusionAroundTransparentPixels)
{
    std::unique_ptr<Img> src = MakePhotoLike(40, 24);
    // Pure red here and there.
    ImgIterator24 it(*src);
    // Paints 60 pixels pure red. The position (7i mod 40, 5i mod 24) repeats only after 120 steps,
    // since 7 and 5 are invertible modulo 40 and 24, so all 60 positions are distinct.
    for (int i = 0; i < 60; ++i) {
        it.SetPos((i * 7) % 40, (i * 5) % 24);
        it.SetPixel(RGB(255, 0, 0));
    }
    std::vector<RGBQUAD> map;
    // Sixteen generated colours come first, then pure red as entry 16. Only the 8-bit destination,
    // with 17 entries, has red in its map.
    for (int i = 0; i < 16; ++i) map.push_back(Quad8(i * 17, 255 - i * 17, (i * 97) % 256));
    map.push_back(Quad8(255, 0, 0));
    for (int dstBpp : {1, 4, 8}) {
        SCOPED_TRACE(std::to_string(dstBpp) + " bits");
        const int entries = dstBpp == 1 ? 2 : dstBpp == 4 ? 16 : 17;
        auto options = Options(ColorsOptions::FLOYD_STEINBERG, map.data(), entries);
        Img plain(40, 24, dstBpp, false), keyed(40, 24, dstBpp, false);
        // keyed starts at index 0, so its left-out pixels read 0.
        Fill(keyed, 0);
        // One source serves every depth, and each pass leaves it keyed, so the key is cleared
        // before each plain copy.
        src->SetTransparentColor(Img::COPAQUE);
        plain.CopyBits(*src, options.get());
        src->SetTransparentColor(0x00FF0000);
        keyed.CopyBits(*src, options.get());
        // Pure red pixels must be left out and still read 0. All other pixels must match the
        // unkeyed copy exactly, which holds only if left-out pixels spread the same error as when
        // they are mapped.
        const std::vector<DWORD> a = Pixels(plain), b = Pixels(keyed), colours = Pixels(*src);
        int kept = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            if (colours[i] == RGB(255, 0, 0)) {
                EXPECT_EQ(b[i], 0u) << "pixel " << i;
                ++kept;
            } else {
                EXPECT_EQ(a[i], b[i]) << "pixel " << i;
            }
        }
        // At least the 60 painted pixels are red, so more than 30 checked pixels shows the key
        // matched.
        EXPECT_GT(kept, 30);
    }
}

TEST(CopyBits8, RequiredOptionsMissing)
{
    struct Case {
        int srcBpp, dstBpp;
    };
    // Each pair converts into 4 or 8 bits from another depth. Equal depths, which copy indices,
    // and 1-bit sources, which go onto the nearest entries, are done without options elsewhere in
    // this file.
    const Case cases[] = {{8, 4}, {16, 4}, {24, 4}, {32, 4}, {4, 8}, {16, 8}, {24, 8}, {32, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.srcBpp) + " -> " + std::to_string(c.dstBpp));
        Img src(4, 2, c.srcBpp, false), dst(4, 2, c.dstBpp, false);
        Fill(src, 0x33);
        Fill(dst, 0x77);
        const std::vector<unsigned char> before = PixelBytes8(dst);
        // Without options, these conversions are expected to throw Img::Exception with code 6 and
        // to leave every destination byte as filled.
        EXPECT_EQ(CodeOf([&] { dst.CopyBits(src, nullptr); }), 6);
        EXPECT_EQ(PixelBytes8(dst), before);
    }
}

namespace {

// A binary PPM of the RGB triples.
std::string Ppm(int width, int height, const std::vector<unsigned char>& rgb)
{
    // The header holds the magic, width, height and maximum 255, each followed by one whitespace
    // character, then the raw RGB bytes.
    return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
           std::string(rgb.begin(), rgb.end());
}

// The RGB triples of a binary PPM of the size; empty when it is not one.
std::vector<unsigned char> FromPpm(const std::string& bytes, int width, int height)
{
    std::istringstream in(bytes);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Consumes the single whitespace after the maximum value that comes before the pixel bytes.
    in.get();
    const size_t size = static_cast<size_t>(width) * height * 3;
    // A short or mismatched file gives an empty vector. If parsing fails, w, h and max stay 0 and
    // fail the checks.
    if (magic != "P6" || w != width || h != height || max != 255 || bytes.size() < size) return {};
    // Takes the last width x height x 3 bytes rather than reading on from the stream, since the
    // pixel data fills the end.
    return std::vector<unsigned char>(bytes.end() - static_cast<std::ptrdiff_t>(size), bytes.end());
}

// Mean absolute difference of 8 x 8 block averages, all channels.
double BlockError(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int width, int height)
{
    double sum = 0;
    int blocks = 0;
    // Blocks that do not fit whole are skipped. 160 x 120 gives 20 x 15 blocks, which is 900
    // values over three channels.
    for (int by = 0; by + 8 <= height; by += 8)
        for (int bx = 0; bx + 8 <= width; bx += 8)
            for (int c = 0; c < 3; ++c) {
                // Signed differences are summed before the absolute value is taken, so dither
                // noise inside a block cancels and only the block averages are compared.
                double diff = 0;
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x) {
                        const size_t i = (static_cast<size_t>(y) * width + x) * 3 + c;
                        diff += double(a[i]) - double(b[i]);
                    }
                // Dividing by 64 turns the summed difference into the difference of the two block
                // means.
                sum += std::fabs(diff) / 64;
                ++blocks;
            }
    return sum / blocks;
}

}  // namespace

// Our diffusion beside ImageMagick's Floyd-Steinberg onto the same 16
// colours: the local averages it keeps are as close to the image.
TEST(CopyBits8, DiffusionNearImageMagick)
{
    const int width = 160, height = 120;
    std::unique_ptr<Img> src = MakePhotoLike(width, height);
    auto options = std::make_unique<ColorsOptions>(ColorsOptions::FLOYD_STEINBERG);
    // Builds a 16-colour map from the source itself by median cut; ImageMagick later remaps onto
    // the same palette.
    ASSERT_TRUE(options->SetCMap(*src, 16, Quantize::MEDIAN_CUT, nullptr, nullptr));
    Img dst(width, height, 8, false);
    dst.CopyBits(*src, options.get());

    std::vector<unsigned char> original, ours, palette;
    {
        // Both images have the same size, so the && ends the walk over both at the same row.
        ImgIterator a(*src), b(dst);
        do {
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = a.GetRow() + 3 * x;
                // The 24-bit source stores blue, green and red, so bytes 2, 1 and 0 give the RGB
                // order PPM uses. The destination's index is looked up in the options' palette.
                original.insert(original.end(), {p[2], p[1], p[0]});
                const RGBQUAD& q = options->GetPalette()[b.GetRow()[x]];
                ours.insert(ours.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
            }
        } while (a.NextRow() && b.NextRow());
    }
    // The 16 map colours are written as a 16 x 1 PPM, used as the palette image for -remap.
    for (int i = 0; i < 16; ++i) {
        const RGBQUAD& q = options->GetPalette()[i];
        palette.insert(palette.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
    }
    TestFolder folder;
    folder.Put("image.ppm", Ppm(width, height, original));
    folder.Put("palette.ppm", Ppm(16, 1, palette));
    // Runs convert with Floyd-Steinberg dithering and -remap onto the same 16 colours, so the two
    // results differ only in their diffusion. stderr is folded into the output.
    const std::string command = "/usr/bin/convert '" + folder.Linux("image.ppm") + "' -dither FloydSteinberg -remap '" +
                                folder.Linux("palette.ppm") + "' '" + folder.Linux("theirs.ppm") + "' 2>&1";
    // A non-zero exit status fails the test and reports the command that was run.
    ASSERT_EQ(std::system(command.c_str()), 0) << "ImageMagick (imagemagick) is needed: " << command;
    const std::vector<unsigned char> theirs = FromPpm(folder.Get("theirs.ppm"), width, height);
    ASSERT_FALSE(theirs.empty());

    const double ourError = BlockError(original, ours, width, height);
    const double theirError = BlockError(original, theirs, width, height);
    std::printf("8x8 block error: ours %.3f, ImageMagick %.3f\n", ourError, theirError);
    // Ours may reach 1.5 times ImageMagick's error plus 0.5; for example, if theirs is 2.0, ours
    // may be up to 3.5.
    EXPECT_LE(ourError, 1.5 * theirError + 0.5);
}
