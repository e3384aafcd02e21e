/*
 * Tests `ImgIterator` cursor moves and how each depth's iterator subclass packs pixels into row
 * bytes. Each case is a lambda run under `SCOPED_TRACE`, so a failure names its case. `Row`
 * snapshots a row's raw bytes through a separate cursor, so the expected layouts are checked
 * independently of the iterator under test. Cases cover `Upset` starting from the bottom row, step
 * wrapping and ending, byte bounds within a row, the bit order at 1 and 4 bits, palette lookup,
 * 5-5-5 packing at 16 bits, byte order at 24 and 32 bits, and copying a cursor through its base
 * class.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Img.h"
#include "ImgIterator.h"

namespace {

std::vector<unsigned char> Row(Img& img, int y)
{
    ImgIterator it(img);
    it.SetY(y);
    // Copies `GetBytesPerLine` bytes, so padding at the row's end is part of the snapshot.
    return std::vector<unsigned char>(it.GetRow(), it.GetRow() + img.GetBytesPerLine());
}

}  // namespace

// The cursor's moves and pixel access, one row per behaviour.
TEST(ImgIterator, Cases)
{
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"Upset at height 5, then NextRow fails",
         [] {
             Img img(3, 5, 8, false);
             ImgIterator it(img);
             ImgIterator top(img);
             // `Upset` moves to the last row: at height 5 that is row 4, four lines past the top
             // cursor's row.
             it.Upset();
             EXPECT_TRUE(it.ItOK());
             EXPECT_EQ(it.GetRow(), top.GetRow() + 4 * img.GetBytesPerLine());
             EXPECT_FALSE(it.NextRow());
             EXPECT_TRUE(it.PrevRow());
             EXPECT_TRUE(it.PrevRow());
         }},
        {"steps (2, 1) at width 5 wrap from x 4 to x 0 of the next row",
         [] {
             Img img(5, 3, 24, false);
             ImgIterator it(img);
             ImgIterator top(img);
             // With x step 2, moving from x 4 at width 5 runs past the row, so the cursor goes to
             // x 0 of the row one y step down.
             it.SetSteps(2, 1);
             int sx = 0, sy = 0;
             it.GetSteps(sx, sy);
             EXPECT_EQ(sx, 2);
             EXPECT_EQ(sy, 1);
             EXPECT_TRUE(it.SetX(4));
             EXPECT_TRUE(it.NextStep());
             EXPECT_EQ(it.GetRow(), top.GetRow() + img.GetBytesPerLine());
             ImgIterator24 p(img);
             // Assigning a fresh cursor must leave `p` usable for the writes below.
             p = ImgIterator24(img);
             p.SetSteps(2, 1);
             p.SetPos(4, 0);
             // The first write lands at (4, 0) and the second, after one step, at (0, 1); `q`
             // reads both back at those positions.
             p.SetPixel(0x010203);
             p.NextStep();
             p.SetPixel(0x040506);
             ImgIterator24 q(img);
             q.SetPos(0, 1);
             EXPECT_EQ(q.GetPixel(), 0x040506u);
             EXPECT_TRUE(q.SetPos(4, 0));
             EXPECT_EQ(q.GetPixel(), 0x010203u);
             // Steps that run off the bottom end the walk.
             EXPECT_TRUE(p.SetPos(4, 2));
             // Row 2 is the last of 3, so the step that would wrap to row 3 returns false.
             EXPECT_FALSE(p.NextStep());
         }},
        {"PrevStep walks rows upwards, each from the left",
         [] {
             Img img(2, 3, 8, false);
             ImgIterator8 it(img);
             it.Upset();
             std::vector<std::pair<int, int>> order;
             int n = 0;
             // The loop starts on the bottom row and ends when `PrevStep` fails after the top row.
             // The six writes give the bottom row 0, 1 and the top row 4, 5, so each row runs left
             // to right.
             do {
                 it.SetPixel(static_cast<DWORD>(n++));
             } while (it.PrevStep());
             const std::vector<unsigned char> top = Row(img, 0), bottom = Row(img, 2);
             EXPECT_EQ(bottom[0], 0);
             EXPECT_EQ(bottom[1], 1);
             EXPECT_EQ(top[0], 4);
             EXPECT_EQ(top[1], 5);
             EXPECT_EQ(n, 6);
         }},
        {"NextByte and PrevByte stop at the row's ends",
         [] {
             // Five bytes of pixels padded to 8, the value checked at 409.
             Img img(5, 2, 8, false);  // 8 bytes per line
             ImgIterator it(img);
             EXPECT_FALSE(it.PrevByte());
             it.Reset();
             // From byte 0, `AdvBytes(6)` then `NextByte` reach byte 7, the last of the line, so a
             // further `NextByte` fails.
             EXPECT_TRUE(it.AdvBytes(6));
             EXPECT_TRUE(it.NextByte());
             EXPECT_EQ(it.GetByte(), it.GetRow() + 7);
             EXPECT_FALSE(it.NextByte());
             EXPECT_TRUE(it.PrevByte());
             EXPECT_EQ(it.GetBytesPerLine(), 8);
             EXPECT_EQ(it.GetSize(), CSize(5, 2));
         }},
        {"1 bit: bits from the high end, set and cleared",
         [] {
             Img img(10, 1, 1, false);
             ImgIterator1 it(img);
             it.SetX(1);
             // Only the low bit of 5 is stored; x 1 is bit 6 of byte 0, giving 0x40, and x 9 is
             // bit 6 of byte 1.
             it.SetPixel(5);
             it.SetX(9);
             it.SetPixel(1);
             EXPECT_EQ(Row(img, 0)[0], 0x40);
             EXPECT_EQ(Row(img, 0)[1], 0x40);
             it.SetPixel(0);
             EXPECT_EQ(Row(img, 0)[1], 0x00);
             it.SetX(1);
             EXPECT_EQ(it.GetPixel(), 1u);
             // Index 1 of a new 1-bit image is expected to read as white.
             EXPECT_EQ(it.GetPixelColor(), 0xFFFFFFu);
         }},
        {"4 bits: SetPixel(0xA) at x 3 changes the low nibble of byte 1",
         [] {
             Img img(8, 1, 4, false);
             ImgIterator it0(img);
             std::vector<unsigned char> start = {0x12, 0x34, 0x56, 0x78};
             // `SetRow` copies 4 bytes into the current row, giving a known starting pattern.
             it0.SetRow(start.data(), 4);
             ImgIterator4 it(img);
             it.SetX(3);
             // Only the low nibble A is kept; x 3 is the low nibble of byte 1, so 0x34 becomes
             // 0x3A while x 2 still reads the high nibble 3.
             it.SetPixel(0xFA);
             EXPECT_EQ(it.GetPixel(), 0xAu);
             EXPECT_EQ(Row(img, 0), (std::vector<unsigned char>{0x12, 0x3A, 0x56, 0x78}));
             it.SetX(2);
             EXPECT_EQ(it.GetPixel(), 0x3u);
             EXPECT_EQ(it.GetPixelColor(), RGB(48, 48, 48));
             std::vector<unsigned char> back(4);
             // `GetRow` with a buffer copies the row out; it must see the byte changed through the
             // other cursor.
             it0.GetRow(back.data(), 4);
             EXPECT_EQ(back[1], 0x3A);
         }},
        {"8 bits: 0x1F2 stores F2; the colour is the palette entry's",
         [] {
             Img img(3, 1, 8, false);
             img.SetPaletteEntry(0xF2, 10, 20, 30);
             ImgIterator8 it(img);
             it.SetX(2);
             // Only the low byte 0xF2 is stored.
             it.SetPixel(0x1F2);
             EXPECT_EQ(Row(img, 0)[2], 0xF2);
             EXPECT_EQ(it.GetPixel(), 0xF2u);
             EXPECT_EQ(it.GetPixelColor(), RGB(10, 20, 30));
         }},
        {"16 bits: (64, 128, 255) stores 8, 16, 31 and reads (64, 128, 248)",
         [] {
             Img img(2, 1, 16, false);
             ImgIterator16 it(img);
             it.SetX(1);
             // Each channel loses its low 3 bits: 64 >> 3 = 8, 128 >> 3 = 16, 255 >> 3 = 31, red
             // in bits 10-14 and blue in bits 0-4. Reading back shifts left by 3, so 31 becomes
             // 248.
             it.SetPixel(RGB(64, 128, 255));
             const std::vector<unsigned char> row = Row(img, 0);
             const unsigned w = row[2] | unsigned(row[3]) << 8;
             EXPECT_EQ(w >> 10 & 31, 8u);
             EXPECT_EQ(w >> 5 & 31, 16u);
             EXPECT_EQ(w & 31, 31u);
             EXPECT_EQ(w >> 15, 0u);
             EXPECT_EQ(it.GetPixel(), RGB(64, 128, 248));
             EXPECT_EQ(it.GetPixelColor(), RGB(64, 128, 248));
         }},
        {"24 bits: blue, green, red bytes",
         [] {
             Img img(2, 1, 24, false);
             ImgIterator24 it(img);
             it.SetX(1);
             // The top byte is dropped; x 1 starts at byte 3, and the 6 data bytes are followed by
             // 2 bytes of padding.
             it.SetPixel(0xFF332211);
             EXPECT_EQ(Row(img, 0), (std::vector<unsigned char>{0, 0, 0, 0x33, 0x22, 0x11, 0, 0}));
             EXPECT_EQ(it.GetPixel(), 0x332211u);
         }},
        {"32 bits: 11 22 33 80 stored, the colour clears the top byte",
         [] {
             Img img(1, 1, 32, false);
             ImgIterator32 it(img);
             // RGB(0x33, 0x22, 0x11) is 0x00112233 plus alpha 0x80, stored as blue, green, red,
             // alpha; `GetPixel` keeps the alpha while `GetPixelColor` clears it.
             it.SetPixel(0x80000000u | RGB(0x33, 0x22, 0x11));
             EXPECT_EQ(Row(img, 0), (std::vector<unsigned char>{0x11, 0x22, 0x33, 0x80}));
             EXPECT_EQ(it.GetPixel(), 0x80112233u);
             EXPECT_EQ(it.GetPixelColor(), 0x00112233u);
         }},
        {"copies keep the position; CreateIterator gives the depth's cursor",
         [] {
             Img img(4, 4, 32, false);
             std::unique_ptr<ImgIteratorN> it(img.CreateIterator());
             it->SetPos(2, 3);
             it->SetPixel(0x01020304);
             ImgIterator32 copy(img);
             ImgIteratorN& base = copy;
             // Assigning through the base reference must carry the position (2, 3) into `copy`.
             base = *it;
             EXPECT_EQ(copy.GetPixel(), 0x01020304u);
             // Width 4 makes x 4 out of range, and y -1 is negative; both must be refused.
             EXPECT_FALSE(copy.SetPos(4, 0));
             EXPECT_FALSE(copy.SetPos(0, -1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}
