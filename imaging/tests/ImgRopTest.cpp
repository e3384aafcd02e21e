// Raster operations between stores of one depth.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "Img.h"
#include "ImgIterator.h"
#include "PixelRows.h"

namespace {

// A rop paired with the byte expected when every source byte is 0xCC and every destination byte is
// 0xAA.
struct Code {
    const char* name;
    DWORD rop;
    unsigned char result;  // of s = CC and d = AA
};

// The nine codes: the result of s = 1100, d = 1010 is the code's middle byte.
const Code kCodes[] = {
    {"SRCCOPY", SRCCOPY, 0xCC},       {"SRCPAINT", SRCPAINT, 0xEE},       {"SRCAND", SRCAND, 0x88},
    {"SRCINVERT", SRCINVERT, 0x66},   {"SRCERASE", SRCERASE, 0x44},       {"NOTSRCCOPY", NOTSRCCOPY, 0x33},
    {"NOTSRCERASE", NOTSRCERASE, 0x11}, {"MERGEPAINT", MERGEPAINT, 0xBB}, {"DSTINVERT", DSTINVERT, 0x55},
};

}  // namespace

// Every code on every depth: each unit of the pixels (bits, nibbles, bytes,
// the whole 16-bit word, each of three bytes) takes the result; the 32-bit
// alpha byte and the row padding never change; other codes change nothing.
TEST(LogicalCopyBits, NineCodesOnEveryDepth)
{
    std::vector<Code> codes(std::begin(kCodes), std::end(kCodes));
    // Codes `LogicalCopyBits` is expected to ignore; 0xAA means the destination stays as it was.
    codes.push_back({"PATCOPY", PATCOPY, 0xAA});
    codes.push_back({"BLACKNESS", BLACKNESS, 0xAA});
    codes.push_back({"0", 0, 0xAA});
    for (int bpp : {1, 4, 8, 16, 24, 32})
        for (const Code& c : codes) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(bpp) + " bits");
            // Width 8 gives 1, 4, 8, 16, 24 or 32 data bytes per row, so each rop applies to whole
            // bytes.
            Img src(8, 2, bpp, false), dst(8, 2, bpp, false);
            FillBytes(src, 0xCC);
            FillBytes(dst, 0xAA);
            if (bpp == 32) {
                // Distinct alphas show that the destination's alpha byte is kept whatever the rop.
                src.SetAlpha(0x3C);
                dst.SetAlpha(0x5A);
            }
            dst.LogicalCopyBits(src, c.rop);
            std::vector<unsigned char> expected;
            // 8 pixels of `bpp` bits make `bpp` data bytes; bytes past that, up to
            // `GetBytesPerLine`, are padding and must stay 0xAA.
            const int data = 8 * bpp / 8;
            for (int y = 0; y < 2; ++y)
                for (int i = 0; i < dst.GetBytesPerLine(); ++i)
                    expected.push_back(i >= data ? 0xAA : bpp == 32 && i % 4 == 3 ? 0x5A : c.result);
            EXPECT_EQ(Join(BytesOf(dst)), Join(expected));
        }
}

// Pixels combine at their own positions within the clipped frame (origin
// (3, 1), source from column 2); SRCINVERT twice restores the destination.
TEST(LogicalCopyBits, FrameAndSrcInvertTwice)
{
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(std::to_string(bpp) + " bits");
        Img src(13, 3, bpp, false), dst(16, 4, bpp, false);
        Noise(src, 11);
        Noise(dst, 12);
        const std::vector<DWORD> s = PixelsOf(src), d = PixelsOf(dst);
        const std::vector<unsigned char> before = BytesOf(dst);
        // Source columns 2..8 of rows 0..2 go to destination columns 3..9 of rows 1..3, so
        // destination (x, y) pairs with source (x - 1, y - 1).
        dst.LogicalCopyBits(CPoint(3, 1), src, CRect(2, 0, 9, 3), SRCINVERT);
        std::vector<DWORD> expected = d;
        for (int y = 1; y < 4; ++y)
            for (int x = 3; x < 10; ++x) {
                DWORD& e = expected[static_cast<size_t>(16 * y + x)];
                const DWORD r = e ^ s[static_cast<size_t>(13 * (y - 1) + x - 1)];
                // At 32 bits only the colour bits take the XOR; the destination's alpha byte is
                // kept.
                e = bpp == 32 ? (r & 0x00FFFFFF) | (e & 0xFF000000) : r;
            }
        EXPECT_EQ(Join(PixelsOf(dst)), Join(expected));
        dst.LogicalCopyBits(CPoint(3, 1), src, CRect(2, 0, 9, 3), SRCINVERT);
        // A second XOR with the same source restores every byte, padding included.
        EXPECT_TRUE(BytesOf(dst) == before);
    }
}

// The destination's transparent colour skips source pixels (also for
// DSTINVERT): by index at 4 and 8 bits, by word at 16, by bytes at 24;
// nothing at 1 bit.
TEST(LogicalCopyBits, TransparentSourcePixelsSkipped)
{
    // Colours whose channels are multiples of 8 survive 16-bit storage unchanged, and `Rd` stores
    // the same 16-bit word as RGB(255, 0, 0).
    const DWORD O = RGB(8, 16, 24), Rd = RGB(248, 0, 0), Wh = RGB(248, 248, 248), Bl = RGB(0, 0, 248);
    struct Case {
        const char* name;
        int bpp;
        DWORD transparent;
        DWORD rop;
        std::vector<DWORD> src, dst, expected;
    };
    // At 4 bits the transparent value's low nibble 5 is matched, so source pixels 0 and 2 leave
    // the destination alone. Under `DSTINVERT` the other pixels invert: 2 becomes 13 and 4 becomes
    // 11. At 8 bits 0x107 is compared whole, so it matches nothing. At 24 bits 0x00FF0000's low
    // three bytes in memory, 00 00 FF, equal the stored bytes of RGB(255, 0, 0), so red is skipped
    // and blue is copied.
    const Case cases[] = {
        {"1 bit: no effect", 1, 1, SRCCOPY, {1, 0, 1, 0}, {0, 0, 1, 1}, {1, 0, 1, 0}},
        {"1 bit: no effect, DSTINVERT", 1, 0, DSTINVERT, {1, 0, 1, 0}, {0, 0, 1, 1}, {1, 1, 0, 0}},
        {"4 bits: t's low nibble 5", 4, 0x25, SRCCOPY, {5, 3, 5, 12}, {1, 2, 3, 4}, {1, 3, 3, 12}},
        {"4 bits: DSTINVERT", 4, 0x25, DSTINVERT, {5, 3, 5, 12}, {1, 2, 3, 4}, {1, 13, 3, 11}},
        {"4 bits: opaque", 4, Img::COPAQUE, SRCCOPY, {5, 3, 15, 12}, {1, 2, 3, 4}, {5, 3, 15, 12}},
        {"8 bits: index 7", 8, 7, SRCCOPY, {7, 3, 7, 200}, {1, 2, 3, 4}, {1, 3, 3, 200}},
        {"8 bits: DSTINVERT", 8, 7, DSTINVERT, {7, 3, 7, 200}, {1, 2, 3, 4}, {1, 253, 3, 251}},
        {"8 bits: t 0x107 matches no index", 8, 0x107, SRCCOPY, {7, 3, 7, 200}, {1, 2, 3, 4}, {7, 3, 7, 200}},
        {"16 bits: the word of RGB(255, 0, 0)", 16, RGB(255, 0, 0), SRCCOPY, {Rd, O, Rd, O}, {0, Wh, Bl, Wh},
         {0, O, Bl, O}},
        {"16 bits: DSTINVERT", 16, RGB(255, 0, 0), DSTINVERT, {Rd, O, Rd, O}, {0, Wh, Bl, O},
         {0, 0, Bl, RGB(240, 232, 224)}},
        {"24 bits: bytes 00 00 FF", 24, 0x00FF0000, SRCCOPY, {RGB(255, 0, 0), O, RGB(255, 0, 0), Bl},
         {0, Wh, Bl, Wh}, {0, O, Bl, Bl}},
        {"24 bits: DSTINVERT", 24, 0x00FF0000, DSTINVERT, {RGB(255, 0, 0), O, RGB(255, 0, 0), Bl}, {0, Wh, Bl, Wh},
         {0, RGB(7, 7, 7), Bl, RGB(7, 7, 7)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two identical rows, so the expected row is repeated at 631.
        auto src = FromPixels(c.bpp, {c.src, c.src});
        auto dst = FromPixels(c.bpp, {c.dst, c.dst});
        dst->SetTransparentColor(c.transparent);
        dst->LogicalCopyBits(*src, c.rop);
        std::vector<DWORD> expected = c.expected;
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Join(PixelsOf(*dst)), Join(expected));
    }
}

// 32 bits with a transparent colour: the result blended over the destination
// by the source alpha; alpha 0 leaves it, 255 stores the plain result.
TEST(LogicalCopyBits, AlphaMode)
{
    struct Case {
        std::string name;
        DWORD rop;
        std::vector<unsigned char> src, dst, expected;
    };
    std::vector<Case> cases;
    for (const Code& c : kCodes) {
        // Alpha 0 must leave the destination alone; alpha 255 must store the rop's result; either
        // way the destination's alpha byte stays.
        cases.push_back({std::string(c.name) + ", alpha 0", c.rop, {0xCC, 0xCC, 0xCC, 0}, {0xAA, 0xAA, 0xAA, 0x5A},
                         {0xAA, 0xAA, 0xAA, 0x5A}});
        cases.push_back({std::string(c.name) + ", alpha 255", c.rop, {0xCC, 0xCC, 0xCC, 255}, {0xAA, 0xAA, 0xAA, 0x5A},
                         {c.result, c.result, c.result, 0x5A}});
    }
    cases.push_back(
        {"SRCCOPY, white at 128 over black", SRCCOPY, {255, 255, 255, 128}, {0, 0, 0, 9}, {128, 128, 128, 9}});
    // `NOTSRCCOPY` turns 0xCC into 0x33 = 51; blended at 128, 51 * 128 / 255 + 170 * 127 / 255 is
    // about 110.
    cases.push_back({"NOTSRCCOPY at 128: 33 over AA", NOTSRCCOPY, {0xCC, 0xCC, 0xCC, 128}, {0xAA, 0xAA, 0xAA, 9},
                     {110, 110, 110, 9}});
    // An unsupported code changes nothing even at full alpha.
    cases.push_back(
        {"PATCOPY, alpha 255", PATCOPY, {0xCC, 0xCC, 0xCC, 255}, {0xAA, 0xAA, 0xAA, 9}, {0xAA, 0xAA, 0xAA, 9}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Img src(1, 1, 32, false), dst(1, 1, 32, false);
        std::memcpy(RowOf(src, 0), c.src.data(), 4);
        std::memcpy(RowOf(dst, 0), c.dst.data(), 4);
        // The blend expectations above assume `HandleAlpha(true)` on the destination.
        dst.HandleAlpha(true);
        dst.LogicalCopyBits(src, c.rop);
        EXPECT_EQ(Join(std::vector<unsigned char>(RowOf(dst, 0), RowOf(dst, 0) + 4)), Join(c.expected));
    }
}

// Far or empty rectangles and a source of another depth change nothing, and
// nothing is read or written outside the stores.
TEST(LogicalCopyBits, BadRectanglesAndDepths)
{
    const int big = INT_MAX;
    struct Case {
        const char* name;
        CPoint origin;
        CRect srcRect;
        bool changes;
    };
    // Huge rectangles clip to the stores and still change pixels. Far origins, inverted or empty
    // rectangles and a rectangle starting at the source's width of 5 change nothing. Origin (-3,
    // 0) overlaps partly, so some pixels must change.
    const Case cases[] = {
        {"rectangle of +-(2^31 - 1)", CPoint(0, 0), CRect(-big, -big, big, big), true},
        {"origin at -(2^31 - 1)", CPoint(-big, -big), CRect(0, 0, 5, 4), false},
        {"origin at 2^31 - 1", CPoint(big, 0), CRect(0, 0, 5, 4), false},
        {"negative size", CPoint(0, 0), CRect(4, 3, 1, 1), false},
        {"empty", CPoint(0, 0), CRect(2, 2, 2, 4), false},
        {"outside the source", CPoint(0, 0), CRect(5, 0, 9, 4), false},
        {"origin (-3, 0)", CPoint(-3, 0), CRect(0, 0, 5, 4), true},
    };
    for (int bpp : {1, 4, 8, 16, 24, 32})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(bpp) + " bits");
            Img src(5, 4, bpp, false), dst(6, 4, bpp, false);
            Noise(src, 5);
            Noise(dst, 6);
            const std::vector<unsigned char> before = BytesOf(dst);
            dst.LogicalCopyBits(c.origin, src, c.srcRect, SRCINVERT);
            EXPECT_EQ(BytesOf(dst) != before, c.changes);
        }
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(std::to_string(bpp) + " bits: a source of another depth");
        // The source depth always differs from the destination's (24 against 32, otherwise 32), so
        // nothing may change.
        Img src(5, 4, bpp == 32 ? 24 : 32, false), dst(5, 4, bpp, false);
        Noise(src, 5);
        Noise(dst, 6);
        const std::vector<unsigned char> before = BytesOf(dst);
        dst.LogicalCopyBits(src, SRCINVERT);
        EXPECT_EQ(BytesOf(dst), before);
    }
}
