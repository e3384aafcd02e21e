/*
 * Tests the bitmap layer: header checks by DibViewOf, CreateDIBSection, CreateDIBitmap and the DIB
 * drawing calls; raster operations; DIB row order; DIB sections with their colour tables and
 * GetDIBits; palettes; and blits. Each test draws into a CCairoDC and reads the result back with
 * GetPixel. Dib places a header directly before 256 colours, so its address serves as a
 * BITMAPINFO. MakeHeader fills an uncompressed, single-plane header, which tests then adjust field
 * by field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CBitmap.h"
#include "CCairoDC.h"
#include "CMemoryDC.h"
#include "CPalette.h"
#include "CRecordingDC.h"
#include "CRect.h"
#include "Dib.h"

namespace {

// A DIB header with room for 256 colours.
struct Dib {
    BITMAPINFOHEADER header{};
    RGBQUAD colors[256]{};
    // Returns the struct's own address as a BITMAPINFO, which works because header is first and
    // colors follows it.
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// biSize 40 is the size of a BITMAPINFOHEADER. A negative height makes the DIB top-down. The size
// and resolution fields stay zero.
Dib MakeHeader(int width, int height, int bpp)
{
    Dib d;
    d.header.biSize = 40;
    d.header.biWidth = width;
    d.header.biHeight = height;
    d.header.biPlanes = 1;
    d.header.biBitCount = static_cast<WORD>(bpp);
    d.header.biCompression = BI_RGB;
    return d;
}

// The three channels differ, so a pixel left untouched or a channel swap shows up.
const COLORREF kBackground = RGB(0x81, 0x42, 0x24);

}  // namespace

// Every bad header must be refused by each entry point. DibViewOf returns false, CreateDIBSection
// returns nullptr and clears bits, the two drawing calls report 0 lines, and CreateDIBitmap
// returns nullptr.
TEST(Dib, RefusedHeaders)
{
    struct Case {
        const char* name;
        int width, height, bpp;
        DWORD compression;
        WORD planes;
    };
    // 0x7FFFFFFF pixels at 32 bits is more bits than an int holds. 65536 x 4097 x 4 bytes is
    // 1,074,003,968, just past 1 GiB. The most negative height has no positive counterpart for a
    // top-down DIB.
    const Case cases[] = {
        {"zero width", 0, 1, 8, BI_RGB, 1},
        {"zero height", 4, 0, 8, BI_RGB, 1},
        {"depth 2", 4, 4, 2, BI_RGB, 1},
        {"bit fields", 4, 4, 16, 3, 1},
        {"two planes", 4, 4, 8, BI_RGB, 2},
        {"width x depth past an int", 0x7FFFFFFF, 1, 32, BI_RGB, 1},
        {"beyond 1 GiB", 65536, 4097, 32, BI_RGB, 1},
        {"most negative height", 4, -0x7FFFFFFF - 1, 8, BI_RGB, 1},
    };
    static const BYTE pixels[64] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dib d = MakeHeader(c.width, c.height, c.bpp);
        d.header.biCompression = c.compression;
        d.header.biPlanes = c.planes;
        DibView view;
        EXPECT_FALSE(DibViewOf(d.Info(), pixels, view));
        // Starts non-null so the test shows that CreateDIBSection writes nullptr rather than
        // leaving the pointer alone.
        void* bits = &view;
        EXPECT_EQ(CreateDIBSection(nullptr, d.Info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
        CCairoDC dc(2, 2);
        EXPECT_EQ(dc.SetDIBitsToDevice(0, 0, 1, 1, 0, 0, 0, 1, pixels, d.Info(), DIB_RGB_COLORS), 0);
        EXPECT_EQ(dc.StretchDIBits(0, 0, 1, 1, 0, 0, 1, 1, pixels, d.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
        EXPECT_EQ(CreateDIBitmap(nullptr, &d.header, CBM_INIT, pixels, d.Info(), DIB_RGB_COLORS), nullptr);
    }
    // Depth 33 is refused, as is a 0x7FFFFFFF-wide 32-bit row and a 65536 x 65536 compatible
    // bitmap.
    EXPECT_EQ(CreateBitmap(4, 4, 1, 33, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(0x7FFFFFFF, 1, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 65536, 65536), nullptr);
}

// The raster operations on the colour bytes of a device pixel.
TEST(Dib, RasterOperations)
{
    // Each expected value applies the operation bitwise to the COLORREFs. It is masked to 24 bits
    // because ~ also sets the unused top byte. The unsupported pattern code must leave d.
    const COLORREF s = RGB(0x3C, 0xF0, 0x55), d = kBackground;
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF want;
    };
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, s},
        {"SRCPAINT", SRCPAINT, s | d},
        {"SRCAND", SRCAND, s & d},
        {"SRCINVERT", SRCINVERT, s ^ d},
        {"SRCERASE", SRCERASE, s & ~d & 0xFFFFFF},
        {"NOTSRCCOPY", NOTSRCCOPY, ~s & 0xFFFFFF},
        {"NOTSRCERASE", NOTSRCERASE, ~(s | d) & 0xFFFFFF},
        {"MERGEPAINT", MERGEPAINT, (~s | d) & 0xFFFFFF},
        {"DSTINVERT", DSTINVERT, ~d & 0xFFFFFF},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
        {"PATCOPY: not ours, nothing drawn", 0x00F00021, d},
    };
    // One top-down 24-bit pixel, with bytes in blue, green, red order and padded to four.
    Dib dib = MakeHeader(1, -1, 24);
    const BYTE pixel[4] = {GetBValue(s), GetGValue(s), GetRValue(s), 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh 3x3 surface per case. Only (1,1) is drawn to, and two of its neighbours are
        // checked to keep d.
        CCairoDC dc(3, 3);
        RECT all{0, 0, 3, 3};
        dc.FillRect(&all, d);
        dc.StretchDIBits(1, 1, 1, 1, 0, 0, 1, 1, pixel, dib.Info(), DIB_RGB_COLORS, c.rop);
        EXPECT_EQ(dc.GetPixel(1, 1), c.want);
        EXPECT_EQ(dc.GetPixel(0, 0), d);
        EXPECT_EQ(dc.GetPixel(2, 1), d);
    }
}

// Source rows: SetDIBitsToDevice counts from the bottom of the DIB,
// StretchDIBits from its first row in memory; both keep the picture upright.
TEST(Dib, SourceRows)
{
    // Rows in memory: 10, 20, 30 (8 bits, grey palette value = index).
    const BYTE rows[12] = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0};
    // In the bottom-up cases the first row in memory (10) is the picture's bottom row, so the
    // picture reads 30, 20, 10 from the top. SetDIBitsToDevice returns the 3 lines given, while
    // StretchDIBits returns the 2 rows drawn.
    struct Case {
        const char* name;
        bool topDown;
        bool setDIBits;
        int ySrc;
        std::vector<int> want;  // the grey levels drawn, top to bottom, for 2 rows
    };
    const Case cases[] = {
        {"top-down, SetDIBitsToDevice from the bottom", true, true, 0, {20, 30}},
        {"top-down, SetDIBitsToDevice one up", true, true, 1, {10, 20}},
        {"top-down, StretchDIBits from the top", true, false, 0, {10, 20}},
        {"bottom-up, SetDIBitsToDevice from the bottom", false, true, 0, {20, 10}},
        {"bottom-up, StretchDIBits from the bottom", false, false, 0, {20, 10}},
        {"bottom-up, StretchDIBits one up", false, false, 1, {30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dib d = MakeHeader(1, c.topDown ? -3 : 3, 8);
        // Palette entry i is grey level i, so each pixel read back names the row it came from.
        for (int i = 0; i < 256; ++i) d.colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        CCairoDC dc(1, 2);
        if (c.setDIBits)
            EXPECT_EQ(dc.SetDIBitsToDevice(0, 0, 1, 2, 0, c.ySrc, 0, 3, rows, d.Info(), DIB_RGB_COLORS), 3);
        else
            EXPECT_EQ(dc.StretchDIBits(0, 0, 1, 2, 0, c.ySrc, 1, 2, rows, d.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
        for (int y = 0; y < 2; ++y) {
            const BYTE v = static_cast<BYTE>(c.want[static_cast<size_t>(y)]);
            EXPECT_EQ(dc.GetPixel(0, y), RGB(v, v, v)) << "row " << y;
        }
    }
    // Scan lines not given are not drawn.
    Dib d = MakeHeader(1, -3, 8);
    CCairoDC dc(1, 3);
    RECT all{0, 0, 1, 3};
    dc.FillRect(&all, kBackground);
    // RGBQUAD holds blue, green, red, so entry {1, 2, 3} reads back as RGB(3, 2, 1). Only 2 of the
    // 3 lines are given, so the third destination row keeps kBackground.
    d.colors[10] = RGBQUAD{1, 2, 3, 0};
    d.colors[20] = RGBQUAD{4, 5, 6, 0};
    dc.SetDIBitsToDevice(0, 0, 1, 3, 0, 0, 0, 2, rows, d.Info(), DIB_RGB_COLORS);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(3, 2, 1));
    EXPECT_EQ(dc.GetPixel(0, 1), RGB(6, 5, 4));
    EXPECT_EQ(dc.GetPixel(0, 2), kBackground);
}

// DIB sections, their colour tables, and GetDIBits at the bitmap's depth.
TEST(Dib, SectionsAndBits)
{
    // A 3x2 top-down 4-bit section, where entry i is blue i, green 2i, red 3i. A row is 12 bits,
    // rounded up to 4 bytes, hence bmWidthBytes 4.
    Dib d = MakeHeader(3, -2, 4);
    for (int i = 0; i < 16; ++i) d.colors[i] = RGBQUAD{BYTE(i), BYTE(i * 2), BYTE(i * 3), 0};
    CMemoryDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    CBitmap section;
    ASSERT_TRUE(section.Attach(CreateDIBSection(&memory, d.Info(), DIB_RGB_COLORS, &bits, nullptr, 0)));
    ASSERT_NE(bits, nullptr);
    // A new memory DC has no bitmap selected, so the previous one returned is nullptr.
    EXPECT_EQ(memory.SelectBitmap(section), nullptr);
    EXPECT_EQ(memory.GetCurrentBitmap(), section.m_hObject);
    BITMAP bm{};
    ASSERT_EQ(section.GetBitmap(&bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmWidthBytes, 4);
    EXPECT_EQ(bm.bmBitsPixel, 4);
    EXPECT_EQ(bm.bmBits, bits);
    // The high nibble comes first, so 0x12 gives pixel 0 index 1, which reads as RGB(3,2,1), and
    // pixel 1 index 2, which reads as RGB(6,4,2).
    static_cast<BYTE*>(bits)[0] = 0x12;  // pixels 1, 2
    static_cast<BYTE*>(bits)[4] = 0xF0;  // pixel 15 on the second row

    // Colour table writes stop at the section's 16 entries.
    std::vector<RGBQUAD> many(256, RGBQUAD{9, 9, 9, 0});
    // Only entries 14 and 15 exist from index 14 on, so 2 are written; from 16 none are. Entry 15
    // becomes 9,9,9, which pixel (0,1) then shows, while entry 2 keeps red 6.
    EXPECT_EQ(SetDIBColorTable(&memory, 14, 256, many.data()), 2u);
    EXPECT_EQ(SetDIBColorTable(&memory, 16, 1, many.data()), 0u);
    RGBQUAD back[16];
    EXPECT_EQ(GetDIBColorTable(&memory, 0, 16, back), 16u);
    EXPECT_EQ(back[15].rgbRed, 9);
    EXPECT_EQ(back[2].rgbRed, 6);

    CCairoDC dc(3, 2);
    EXPECT_TRUE(dc.BitBlt(0, 0, 3, 2, &memory, 0, 0, SRCCOPY));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(3, 2, 1));
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(6, 4, 2));
    EXPECT_EQ(dc.GetPixel(0, 1), RGB(9, 9, 9));
    // Nothing is drawn into a 4-bit section.
    EXPECT_FALSE(memory.BitBlt(0, 0, 1, 1, &dc, 0, 0, SRCCOPY));

    // GetDIBits: the bitmap's depth only, rows and colour table in the caller's layout.
    Dib out = MakeHeader(3, 2, 4);  // bottom-up
    BYTE got[8] = {};
    EXPECT_EQ(GetDIBits(&dc, section, 0, 2, got, out.Info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(got[0], 0xF0);
    EXPECT_EQ(got[4], 0x12);
    EXPECT_EQ(out.colors[15].rgbRed, 9);
    Dib wrong = MakeHeader(3, 2, 8);
    // A request at 8 bits, unlike the section's 4, returns 0 lines.
    EXPECT_EQ(GetDIBits(&dc, section, 0, 2, got, wrong.Info(), DIB_RGB_COLORS), 0);

    // A device bitmap from the DIB, 32 bits, upright.
    CBitmap device;
    // Builds the bitmap from d's header, whose colour table was never changed by SetDIBColorTable.
    // So row 1 starts at byte 12 (3 pixels x 4 bytes), and its index 15 gives blue 15 from d, not
    // 9.
    ASSERT_TRUE(device.Attach(CreateDIBitmap(&dc, &d.header, CBM_INIT, bits, d.Info(), DIB_RGB_COLORS)));
    ASSERT_TRUE(device.GetBitmap(&bm));
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, nullptr);
    Dib deep = MakeHeader(3, -2, 32);
    BYTE pixels[24] = {};
    EXPECT_EQ(GetDIBits(&dc, device, 0, 2, pixels, deep.Info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(pixels[0], 1);
    EXPECT_EQ(pixels[2], 3);
    EXPECT_EQ(pixels[12], 15);  // the colours of the header given, not the section's
    memory.DeleteDC();
}

// A palette is made only with version 0x300 and 1..256 entries. Every entry byte in block is 7.
TEST(Dib, Palettes)
{
    struct Case {
        const char* name;
        WORD version, count;
        bool made;
    };
    const Case cases[] = {
        {"one entry", 0x300, 1, true}, {"256 entries", 0x300, 256, true}, {"none", 0x300, 0, false},
        {"257 entries", 0x300, 257, false}, {"other version", 0x200, 4, false},
    };
    std::vector<BYTE> block(4 + 4 * 257, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = c.version;
        lp->palNumEntries = c.count;
        CPalette palette;
        EXPECT_EQ(palette.CreatePalette(lp) != 0, c.made);
        if (!c.made) continue;
        EXPECT_EQ(palette.GetEntryCount(), c.count);
        WORD n = 0;
        // GetObject on a palette writes its entry count as a WORD and returns 2.
        EXPECT_EQ(GetObject(palette.m_hObject, sizeof n, &n), 2);
        EXPECT_EQ(n, c.count);
        PALETTEENTRY e[2]{};
        // Asks for 2 entries from the last one, so only 1 is returned.
        EXPECT_EQ(palette.GetPaletteEntries(c.count - 1, 2, e), 1u);
        EXPECT_EQ(e[0].peRed, 7);
    }
    // The stock palette: 20 colours, never deleted.
    HGDIOBJ stock = GetStockObject(DEFAULT_PALETTE);
    ASSERT_NE(stock, nullptr);
    // With a count of 0 and no buffer, the call returns the palette's entry count.
    EXPECT_EQ(GetPaletteEntries(static_cast<HPALETTE>(stock), 0, 0, nullptr), 20u);
    EXPECT_FALSE(DeleteObject(stock));
    CRecordingDC dc;
    // Selecting nullptr returns the stock palette as the previous one, and the call is recorded
    // once.
    EXPECT_EQ(dc.SelectPalette(nullptr, FALSE), stock);
    EXPECT_EQ(dc.RealizePalette(), 0u);
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(dc.GetCalls("SelectPalette").size(), 1u);
}

// Blits within one image, and a stretch by nearest sampling.
TEST(Dib, Blits)
{
    CCairoDC dc(4, 2);
    RECT left{0, 0, 2, 2}, right{2, 0, 4, 2};
    dc.FillRect(&left, RGB(10, 0, 0));
    dc.FillRect(&right, RGB(0, 20, 0));
    // Overlapping: shift right by one.
    EXPECT_TRUE(dc.BitBlt(1, 0, 3, 2, &dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(10, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 0), RGB(10, 0, 0));
    EXPECT_EQ(dc.GetPixel(3, 1), RGB(0, 20, 0));
    CCairoDC big(8, 2);
    EXPECT_TRUE(big.StretchBlt(0, 0, 8, 2, &dc, 0, 0, 4, 2, SRCCOPY));
    // A 4-to-8 stretch samples source column x/2 for destination column x.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(big.GetPixel(x, 0), dc.GetPixel(x / 2, 0)) << x;
    // SRCCOPY needs a source DC and fails without one; DSTINVERT uses none and succeeds.
    EXPECT_FALSE(big.BitBlt(0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_TRUE(big.BitBlt(0, 0, 1, 1, nullptr, 0, 0, DSTINVERT));
    // Geometry objects.
    CRect r(1, 2, 5, 7);
    EXPECT_EQ(r.Width(), 4);
    EXPECT_EQ(r.Height(), 5);
    EXPECT_EQ((r & CRect(3, 0, 10, 4)), CRect(3, 2, 5, 4));
    // Rectangles that only touch at x = 5 intersect in an empty rectangle.
    EXPECT_TRUE((r & CRect(5, 0, 10, 4)).IsRectEmpty());
    EXPECT_EQ(r + CPoint(1, 1), CRect(2, 3, 6, 8));
    // A point and size give right = 1 + 2 and bottom = 1 + 3.
    EXPECT_EQ(CRect(CPoint(1, 1), CSize(2, 3)), CRect(1, 1, 3, 4));
}
