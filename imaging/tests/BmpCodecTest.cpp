/*
 * Builds BMP files byte by byte to test BmpDecoder. It covers every depth in both row orders, the
 * 12-byte and 40-byte header forms with and without the 14-byte file header, palette sizes,
 * bit-field masks, run-length data, and oversized or cut-off input. BmpEncoder is tested by
 * reading its files back, by checking their byte layout, by decoding them with ImageMagick's
 * convert, and by writing into sinks that run out of room. MakeBmp and FileRows produce the input,
 * and U32At reads header fields from written files.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CodecTestSupport.h"
#include "TestFolder.h"

namespace {

// A BMP made by hand: headers, palette and pixel bytes as given.
struct BmpLayout {
    // 12 gives the form with 16-bit fields. Any other value gives the 40-byte layout, padded with
    // zeros up to this size.
    int headerSize = 40;
    int width = 0, height = 0;  // a negative height: rows top-down
    int planes = 1;
    int bpp = 8;
    int compression = 0;
    unsigned colorsUsed = 0;
    int paletteEntries = -1;  // -1: 2^bpp up to 8 bits
    std::vector<std::uint32_t> masks;
    Bytes pixels;
    // false leaves out the 14-byte file header, giving a bare DIB.
    bool fileHeader = true;
};

Bytes MakeBmp(const BmpLayout& s)
{
    Bytes info;
    // Without paletteEntries: 2 entries at 1 bit, 16 at 4 bits, 256 at 8 bits, and none above 8
    // bits.
    const int entries = s.paletteEntries >= 0 ? s.paletteEntries : (s.bpp <= 8 ? 1 << s.bpp : 0);
    if (s.headerSize == 12) {
        Add32(info, 12);
        // Width and height are cut to 16 bits, as the 12-byte form holds them.
        Add16(info, unsigned(s.width));
        Add16(info, unsigned(s.height));
        Add16(info, unsigned(s.planes));
        Add16(info, unsigned(s.bpp));
    } else {
        Add32(info, std::uint32_t(s.headerSize));
        Add32(info, std::uint32_t(s.width));
        Add32(info, std::uint32_t(s.height));
        Add16(info, unsigned(s.planes));
        Add16(info, unsigned(s.bpp));
        Add32(info, std::uint32_t(s.compression));
        // The image-size field is the pixel data's byte count. Then come 2835 pixels per metre on
        // both axes, colours used, and an important-colour count of 0.
        Add32(info, std::uint32_t(s.pixels.size()));
        Add32(info, 2835);
        Add32(info, 2835);
        Add32(info, s.colorsUsed);
        Add32(info, 0);
        while (info.size() < size_t(s.headerSize)) Add8(info, 0);
    }
    for (int i = 0; i < entries; ++i) {
        // Entry i is blue i, green 100 + i and red 200 + i, with green and red taken mod 256, so
        // entry 1 reads red 201, green 101, blue 1. The 40-byte form adds a zero fourth byte.
        AddAll(info, {unsigned(i), unsigned(100 + i) & 0xFF, unsigned(200 + i) & 0xFF});  // blue, green, red
        if (s.headerSize != 12) Add8(info, 0);
    }
    for (std::uint32_t m : s.masks) Add32(info, m);
    Bytes file;
    if (s.fileHeader) {
        // 0x4D42, written low byte first, is "BM". The pixel offset is 14 plus header and palette:
        // for a 40-byte header and 256 entries, 14 + 40 + 1024 = 1078.
        Add16(file, 0x4D42);
        Add32(file, std::uint32_t(14 + info.size() + s.pixels.size()));
        Add32(file, 0);
        Add32(file, std::uint32_t(14 + info.size()));
    }
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    return file;
}

// Rows padded to 32 bits, given top row first; stored in file order.
Bytes FileRows(const std::vector<Bytes>& topFirst, bool topDown)
{
    Bytes out;
    for (size_t i = 0; i < topFirst.size(); ++i) {
        // Bottom-up files store the last of the given rows first.
        Bytes row = topFirst[topDown ? i : topFirst.size() - 1 - i];
        while (row.size() % 4) row.push_back(0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Reads a little-endian 32-bit value. The top byte is widened before its shift by 24, so a byte of
// 128 or more does not shift into int's sign bit.
std::uint32_t U32At(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24; }

}  // namespace

TEST(BmpDecoder, ReadsEveryDepthBothWays)
{
    struct Case {
        int bpp;
        std::vector<Bytes> rows;  // top first, 3 pixels wide
    };
    // Every row is 3 pixels wide. At 1 bit, 0xA0 is pixels 1, 0, 1; at 4 bits, 0x12 0x30 is 1, 2,
    // 3 plus a padding nibble.
    const Case cases[] = {
        {1, {{0xA0}, {0x40}}},
        {4, {{0x12, 0x30}, {0x45, 0x60}}},
        {8, {{1, 2, 3}, {4, 5, 6}}},
        {16, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
        {24, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}}},
        {32, {{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}, {10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0}}},
    };
    for (const Case& c : cases)
        for (bool topDown : {false, true}) {
            SCOPED_TRACE("depth " + std::to_string(c.bpp) + (topDown ? " top-down" : " bottom-up"));
            BmpLayout layout;
            layout.width = 3;
            layout.height = topDown ? -2 : 2;
            layout.bpp = c.bpp;
            layout.pixels = FileRows(c.rows, topDown);
            Img img;
            EncodingOptions options;
            // format 9 and bit 0 of bmpFlags start opposite to what the file holds, so the checks
            // show the decoder writes both. Bit 0 ends as 1 for a top-down file.
            options.format = 9;
            options.bmpFlags = topDown ? 0 : 1;
            ASSERT_EQ(ReadBytes<BmpDecoder>(img, MakeBmp(layout), &options), -1);
            EXPECT_EQ(img.GetBitsPerPixel(), c.bpp);
            EXPECT_EQ(img.GetHeight(), 2);
            EXPECT_EQ(RowBytes(img, 0), c.rows[0]);
            EXPECT_EQ(RowBytes(img, 1), c.rows[1]);
            EXPECT_EQ(options.format, 0);
            EXPECT_EQ(options.bmpCompression, 0);
            EXPECT_EQ(options.bmpFlags & 1, topDown ? 1 : 0);
            if (c.bpp <= 8) {
                EXPECT_EQ(img.GetPalette()[1].rgbRed, 201);
                EXPECT_EQ(img.GetPalette()[1].rgbGreen, 101);
                EXPECT_EQ(img.GetPalette()[1].rgbBlue, 1);
            }
        }
}

TEST(BmpDecoder, HeaderForms)
{
    struct Case {
        const char* what;
        BmpLayout layout;
        BYTE flags;
        int code;
        int compression;
        Bytes top, bottom;
    };
    const std::vector<Bytes> rows = {{1, 2, 3}, {4, 5, 6}};
    auto layout = [&](int headerSize, bool fileHeader, unsigned colorsUsed, int entries) {
        BmpLayout s;
        s.headerSize = headerSize;
        s.width = 3;
        s.height = 2;
        s.fileHeader = fileHeader;
        s.colorsUsed = colorsUsed;
        s.paletteEntries = entries;
        s.pixels = FileRows(rows, false);
        return s;
    };
    // bmpFlags 2 asks for a bare DIB, so a file that has a file header then fails with 6.
    // bmpCompression 2 reports the 12-byte header form. Header sizes 20 and 108 are refused.
    const Case cases[] = {
        {"12-byte header, 3-byte entries", layout(12, true, 0, -1), 0, -1, 2, rows[0], rows[1]},
        {"bare DIB", layout(40, false, 0, -1), 2, -1, 0, rows[0], rows[1]},
        {"bare DIB, 12-byte header", layout(12, false, 0, -1), 2, -1, 2, rows[0], rows[1]},
        {"bare DIB with 16 colours used", layout(40, false, 16, 16), 2, -1, 0, rows[0], rows[1]},
        {"a file header read as bare", layout(40, true, 0, -1), 2, 6, 0, {}, {}},
        {"header size 20", layout(20, true, 0, -1), 0, 6, 0, {}, {}},
        {"header size 108", layout(108, true, 0, -1), 0, 6, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Img img;
        EncodingOptions options;
        options.bmpFlags = c.flags;
        EXPECT_EQ(ReadBytes<BmpDecoder>(img, MakeBmp(c.layout), &options), c.code);
        if (c.code != -1) continue;
        EXPECT_EQ(options.bmpCompression, c.compression);
        EXPECT_EQ(RowBytes(img, 0), c.top);
        EXPECT_EQ(RowBytes(img, 1), c.bottom);
        EXPECT_EQ(img.GetPalette()[2].rgbRed, 202);
    }
}

TEST(BmpDecoder, ColoursUsedLeaveTheRestGrey)
{
    BmpLayout s;
    s.width = 2;
    s.height = 1;
    s.colorsUsed = 16;
    s.paletteEntries = 16;
    // Width 2 at 8 bits pads to 4 bytes. Pixel 16 points past the file's 16 entries into the grey
    // part of the palette.
    s.pixels = {15, 16, 0, 0};
    Img img;
    EncodingOptions options;
    options.bmpFlags = 1;
    ASSERT_EQ(ReadBytes<BmpDecoder>(img, MakeBmp(s), &options), -1);
    const RGBQUAD* p = img.GetPalette();
    EXPECT_EQ(p[15].rgbRed, 215);
    EXPECT_EQ(p[15].rgbBlue, 15);
    for (int i : {16, 100, 255}) {
        SCOPED_TRACE(i);
        // Entries past the colours used form a grey ramp: at 8 bits, entry i is i, i, i.
        EXPECT_EQ(p[i].rgbRed, i);
        EXPECT_EQ(p[i].rgbGreen, i);
        EXPECT_EQ(p[i].rgbBlue, i);
    }
    // Bit 0 was set beforehand and is cleared because the file is bottom-up.
    EXPECT_EQ(options.bmpFlags & 1, 0);
    EXPECT_EQ(RowBytes(img, 0), (Bytes{15, 16}));
}

// The store's depth is planes x bits, but the palette holds 2^bits entries
// (colours used never beyond that); the rest of the store's entries stay grey.
TEST(BmpDecoder, PaletteSizeFollowsTheBitsField)
{
    struct Case {
        const char* what;
        int headerSize, planes, bits;
        unsigned colorsUsed;
        int depth, entries;
        Bytes top, bottom;  // rows in the store's depth
    };
    // The depth is planes × bits: 2 × 4 and 8 × 1 give 8, and 4 × 1 gives 4. A colours-used value
    // of 100 is cut to the 16 entries that 4 bits allow.
    const Case cases[] = {
        {"2 planes of 4 bits", 40, 2, 4, 0, 8, 16, {1, 2, 3}, {4, 5, 6}},
        {"8 planes of 1 bit", 40, 8, 1, 0, 8, 2, {1, 2, 3}, {4, 5, 6}},
        {"4 planes of 1 bit", 40, 4, 1, 0, 4, 2, {0x12, 0x30}, {0x45, 0x60}},
        {"2 planes of 4 bits, 100 colours used", 40, 2, 4, 100, 8, 16, {1, 2, 3}, {4, 5, 6}},
        {"2 planes of 4 bits, 12-byte header", 12, 2, 4, 0, 8, 16, {1, 2, 3}, {4, 5, 6}},
    };
    for (const Case& c : cases)
        for (bool bare : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (bare ? " (bare)" : ""));
            BmpLayout s;
            s.headerSize = c.headerSize;
            s.width = 3;
            s.height = 2;
            s.planes = c.planes;
            s.bpp = c.bits;
            s.colorsUsed = c.colorsUsed;
            s.pixels = FileRows({c.top, c.bottom}, false);
            s.fileHeader = !bare;
            Img img;
            EncodingOptions options;
            options.bmpFlags = bare ? 2 : 0;
            ASSERT_EQ(ReadBytes<BmpDecoder>(img, MakeBmp(s), &options), -1);
            EXPECT_EQ(img.GetBitsPerPixel(), c.depth);
            EXPECT_EQ(RowBytes(img, 0), c.top);
            EXPECT_EQ(RowBytes(img, 1), c.bottom);
            const RGBQUAD* p = img.GetPalette();
            const int last = c.entries - 1;
            EXPECT_EQ(p[last].rgbBlue, last);
            EXPECT_EQ(p[last].rgbGreen, 100 + last);
            EXPECT_EQ(p[last].rgbRed, 200 + last);
            // The first entry past the file's palette keeps the grey ramp.
            const int step = 256 / img.GetNumOfColors();
            EXPECT_EQ(p[c.entries].rgbRed, c.entries * step);
            EXPECT_EQ(p[c.entries].rgbBlue, c.entries * step);
        }
}

// Bit-field files: the masks choose how 16-bit pixels are read.
TEST(BmpDecoder, BitFields)
{
    struct Case {
        const char* what;
        int bpp;
        std::vector<std::uint32_t> masks;
        Bytes pixels;  // one row
        int code;
        Bytes expected;
    };
    // 5-6-5 pixels become 5-5-5 by dropping green's lowest bit. 0xF800 becomes 0x7C00, 0x07E0
    // becomes 0x03E0, and 0x8410 (red 16, green 32, blue 16) becomes 0x4210. Other masks at 16
    // bits, 5-6-5 at 32 bits, and any bit fields at 24 bits are refused.
    const Case cases[] = {
        {"5-6-5 becomes 5-5-5", 16, {0xF800, 0x07E0, 0x001F}, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84},
         -1, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42}},
        {"5-5-5 as stored", 16, {0x7C00, 0x03E0, 0x001F}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42}, -1,
         {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42}},
        {"8-8-8 as stored", 32, {0xFF0000, 0xFF00, 0xFF}, Bytes(16, 0x5A), -1, Bytes(16, 0x5A)},
        {"4-4-4 refused", 16, {0x0F00, 0x00F0, 0x000F}, Bytes(8, 0), 6, {}},
        {"5-6-5 at 32 bits refused", 32, {0xF800, 0x07E0, 0x001F}, Bytes(16, 0), 6, {}},
        {"bit fields at 24 bits refused", 24, {0xFF0000, 0xFF00, 0xFF}, Bytes(12, 0), 6, {}},
    };
    for (const Case& c : cases)
        for (bool bare : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (bare ? " (bare)" : ""));
            BmpLayout s;
            s.width = 4;
            s.height = 1;
            s.bpp = c.bpp;
            s.compression = 3;
            s.masks = c.masks;
            s.pixels = c.pixels;
            s.fileHeader = !bare;
            Img img;
            EncodingOptions options;
            options.bmpFlags = bare ? 2 : 0;
            EXPECT_EQ(ReadBytes<BmpDecoder>(img, MakeBmp(s), &options), c.code);
            if (c.code == -1) {
                EXPECT_EQ(RowBytes(img, 0), c.expected);
                // A bit-field file that reads is reported as uncompressed.
                EXPECT_EQ(options.bmpCompression, 0);
            }
        }
}

TEST(BmpDecoder, RunLength)
{
    struct Case {
        const char* what;
        int bpp, width, height;
        int compression;
        Bytes data;
        int code;
        std::vector<Bytes> rows;  // top first
    };
    // In RLE8, a count and a value form a run. 0 0 ends a line, 0 1 ends the image, 0 2 dx dy
    // moves, and 0 n with n of 3 or more starts n literal bytes padded to an even count. In the
    // first case, 4 7 fills the bottom row with 7, 0 0 moves up a row, and 2 5 2 6 gives the top
    // row 5 5 6 6. Rows that are never reached stay 0.
    const Case cases[] = {
        {"RLE8 rows ended by 0 0, then 0 1", 8, 4, 2, 1, {4, 7, 0, 0, 2, 5, 2, 6, 0, 0, 0, 1}, -1,
         {{5, 5, 6, 6}, {7, 7, 7, 7}}},
        {"RLE8 ending with the last row's 0 0", 8, 4, 2, 1, {4, 7, 0, 0, 2, 5, 2, 6, 0, 0}, -1,
         {{5, 5, 6, 6}, {7, 7, 7, 7}}},
        {"RLE8 literal with padding, early end", 8, 4, 2, 1, {0, 3, 1, 2, 3, 0, 0, 1}, -1, {{0, 0, 0, 0}, {1, 2, 3, 0}}},
        {"RLE8 delta", 8, 4, 2, 1, {1, 9, 0, 2, 2, 1, 1, 8, 0, 1}, -1, {{0, 0, 0, 8}, {9, 0, 0, 0}}},
        {"RLE8 run past the row is clipped", 8, 4, 2, 1, {10, 7, 0, 0, 1, 3, 0, 1}, -1, {{3, 0, 0, 0}, {7, 7, 7, 7}}},
        {"RLE8 literal past the row is clipped", 8, 2, 2, 1, {0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 0, 1}, -1,
         {{0, 0}, {1, 2}}},
        {"RLE8 delta past the row's end", 8, 2, 2, 1, {0, 2, 200, 0, 3, 3, 0, 0, 1, 4, 0, 1}, -1, {{4, 0}, {0, 0}}},
        {"RLE8 delta below the image", 8, 4, 2, 1, {0, 2, 0, 2, 0, 1}, 6, {}},
        {"RLE8 end of line past the last row", 8, 4, 1, 1, {0, 0, 0, 0, 0, 1}, -1, {{0, 0, 0, 0}}},
        {"RLE8 data ending early", 8, 4, 2, 1, {4, 7}, 6, {}},
        {"RLE8 at 4 bits", 4, 4, 2, 1, {0, 1}, 6, {}},
        {"RLE4 runs of 3 and 2", 4, 5, 1, 2, {3, 0x12, 2, 0x34, 0, 1}, -1, {{0x12, 0x13, 0x40}}},
        {"RLE4 literal of 5 with padding", 4, 6, 1, 2, {0, 5, 0x12, 0x34, 0x50, 0, 1, 0x77, 0, 1}, -1,
         {{0x12, 0x34, 0x57}}},
        {"RLE4 run past the row", 4, 3, 1, 2, {9, 0xAB, 0, 1}, -1, {{0xAB, 0xA0}}},
        {"RLE4 delta", 4, 4, 2, 2, {1, 0x90, 0, 2, 2, 1, 1, 0x80, 0, 1}, -1, {{0x00, 0x08}, {0x90, 0x00}}},
        {"RLE4 literal past the row is clipped", 4, 3, 1, 2, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, -1, {{0x12, 0x30}}},
        {"RLE4 delta past the row's end", 4, 2, 2, 2, {0, 2, 200, 0, 3, 0x33, 0, 0, 1, 0x40, 0, 1}, -1, {{0x40}, {0x00}}},
        {"RLE4 delta below the image", 4, 4, 2, 2, {0, 2, 0, 2, 0, 1}, 6, {}},
        {"RLE4 data ending early", 4, 4, 2, 2, {4, 0x77}, 6, {}},
        {"RLE4 at 8 bits", 8, 4, 1, 2, {0, 1}, 6, {}},
        {"compression 4", 8, 4, 1, 4, {0, 1}, 6, {}},
    };
    // In the RLE8 delta case, 1 9 puts a 9 at the bottom left, 0 2 2 1 moves right 2 and up 1 to x
    // 3 of the top row, and 1 8 writes an 8 there. Runs and literals past a row's end are clipped,
    // and a run after a delta past the end is dropped. A delta below the image, data ending before
    // a marker, RLE8 at 4 bits, RLE4 at 8 bits and compression 4 all give 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpLayout s;
        s.width = c.width;
        s.height = c.height;
        s.bpp = c.bpp;
        s.compression = c.compression;
        s.pixels = c.data;
        Img img;
        EncodingOptions options;
        EXPECT_EQ(ReadBytes<BmpDecoder>(img, MakeBmp(s), &options), c.code);
        if (c.code != -1) continue;
        // RLE4 files, compression 2 in the header, also read as bmpCompression 1, so the option
        // means run-length at either depth.
        EXPECT_EQ(options.bmpCompression, 1);
        for (size_t y = 0; y < c.rows.size(); ++y) EXPECT_EQ(RowBytes(img, int(y)), c.rows[y]) << "row " << y;
    }
}

TEST(BmpEncoder, EveryFormReadsBackEqual)
{
    struct Case {
        int bpp;
        int compression;
        BYTE flags;
        int written;  // bmpCompression after the write
    };
    // Run-length (1) is kept only at 4 and 8 bits, top-down rows included. The 12-byte form (2) is
    // dropped at 16 and 32 bits and for the top-down 4-bit image. Dropped requests are written as
    // 0. Bit 0 of the flags (top-down) always survives the round trip.
    const Case cases[] = {
        {1, 0, 0, 0},  {1, 0, 1, 0},  {1, 2, 0, 2},  {1, 1, 0, 0},  {4, 0, 0, 0},  {4, 1, 0, 1},  {4, 1, 1, 1},
        {4, 2, 0, 2},  {4, 2, 1, 0},  {8, 0, 0, 0},  {8, 1, 0, 1},  {8, 1, 1, 1},  {8, 2, 0, 2},  {16, 0, 0, 0},
        {16, 2, 0, 0}, {16, 0, 1, 0}, {24, 0, 0, 0}, {24, 1, 0, 0}, {24, 2, 0, 2}, {24, 0, 1, 0}, {32, 0, 0, 0},
        {32, 2, 0, 0}, {32, 1, 1, 0},
    };
    for (const Case& c : cases)
        for (int width : {1, 5, 8, 13}) {
            SCOPED_TRACE("depth " + std::to_string(c.bpp) + " compression " + std::to_string(c.compression) +
                         " flags " + std::to_string(c.flags) + " width " + std::to_string(width));
            Img img;
            // Widths 1, 5, 8 and 13 give different amounts of row padding at each depth.
            FillImage(img, width, 7, c.bpp, unsigned(width));
            EncodingOptions options;
            options.bmpCompression = c.compression;
            options.bmpFlags = c.flags;
            const Bytes file = WriteBytes<BmpEncoder>(img, options);
            EXPECT_EQ(options.bmpCompression, c.written);
            EXPECT_EQ(U32At(file, 2), file.size());
            EXPECT_EQ(U32At(file, 14), c.written == 2 ? 12u : 40u);
            Img back;
            EncodingOptions read;
            ASSERT_EQ(ReadBytes<BmpDecoder>(back, file, &read), -1);
            EXPECT_EQ(read.bmpCompression, c.written);
            EXPECT_EQ(read.bmpFlags & 1, c.flags & 1);
            EXPECT_EQ(back.GetBitsPerPixel(), c.bpp);
            EXPECT_EQ(PixelBytes(back), PixelBytes(img));
            for (int i = 0; i < img.GetNumOfColors(); ++i) {
                EXPECT_EQ(back.GetPalette()[i].rgbRed, img.GetPalette()[i].rgbRed);
                EXPECT_EQ(back.GetPalette()[i].rgbBlue, img.GetPalette()[i].rgbBlue);
            }
        }
}

TEST(BmpEncoder, Layout)
{
    // 8 bits, width 5: each row from its own first pixel, never its padding.
    Img img(5, 2, 8, false);
    {
        ImgIterator it(img);
        std::memset(it.GetRow(), 1, 8);  // padding too
        it.NextRow();
        std::memset(it.GetRow(), 2, 8);
    }
    EncodingOptions options;
    options.bmpCompression = 1;
    Bytes file = WriteBytes<BmpEncoder>(img, options);
    // The data starts after the 14 + 40 bytes of headers and 256 four-byte entries.
    EXPECT_EQ(U32At(file, 10), 54u + 1024u);
    EXPECT_EQ(U32At(file, 30), 1u);             // RLE8
    EXPECT_EQ(U32At(file, 34), 2u * 8u);        // height x bytes per line
    // Bottom row first: 5 pixels of 2, end of line, 5 pixels of 1, end of line, end of image.
    EXPECT_EQ(Hex(Bytes(file.begin() + 1078, file.end())), "05 02 00 00 05 01 00 00 00 01");

    // 300 equal pixels: runs of 255 and 45.
    Img wide(300, 1, 8, false);
    {
        ImgIterator it(wide);
        std::memset(it.GetRow(), 9, 300);
    }
    file = WriteBytes<BmpEncoder>(wide, options);
    // 255 is the largest count one byte holds: 0xFF pixels of 9, then 0x2D (45) of 9.
    EXPECT_EQ(Hex(Bytes(file.begin() + 1078, file.end())), "FF 09 2D 09 00 00 00 01");

    // RLE4: pairs of pixels, the odd last pixel as a run of one.
    Img four(5, 1, 4, false);
    {
        ImgIterator it(four);
        const unsigned char row[] = {0x12, 0x12, 0x3F, 0xFF};
        std::memcpy(it.GetRow(), row, 4);
    }
    file = WriteBytes<BmpEncoder>(four, options);
    EXPECT_EQ(U32At(file, 30), 2u);
    // The pixels are 1 2 1 2 3. 04 12 is four nibbles alternating 1 and 2, and 01 30 is one 3.
    // Option 1 writes compression 2, RLE4, at 4 bits.
    EXPECT_EQ(Hex(Bytes(file.begin() + 54 + 64, file.end())), "04 12 01 30 00 00 00 01");

    // 24 bits asked for run-length: written plain, the option back to 0.
    Img deep(2, 1, 24, false);
    options.bmpCompression = 1;
    file = WriteBytes<BmpEncoder>(deep, options);
    EXPECT_EQ(options.bmpCompression, 0);
    EXPECT_EQ(U32At(file, 30), 0u);
    // The 6 bytes of a 2-pixel 24-bit row pad to 8.
    EXPECT_EQ(file.size(), 54u + 8u);

    // The 12-byte form: 3-byte entries, pixel data at 26 + 3n.
    Img old(3, 1, 4, false);
    old.SetPaletteEntry(1, 10, 20, 30);
    options.bmpCompression = 2;
    file = WriteBytes<BmpEncoder>(old, options);
    EXPECT_EQ(U32At(file, 10), 26u + 48u);
    // Entry 1 is written blue, green, red with no fourth byte: 30, 20, 10.
    EXPECT_EQ(Hex(Bytes(file.begin() + 26 + 3, file.begin() + 26 + 6)), "1E 14 0A");
    // 3 pixels at 4 bits take 2 bytes, padded to 4.
    EXPECT_EQ(file.size(), 26u + 48u + 4u);
}

TEST(BmpEncoder, ImageMagickReadsOurRunLengthFiles)
{
    const std::string convert = Tool("convert-im6.q16");
    // The test fails, rather than being skipped, when the tool isn't found.
    ASSERT_FALSE(convert.empty());
    TestFolder folder;
    for (int bpp : {4, 8})
        for (int width : {5, 16, 300}) {
            SCOPED_TRACE("depth " + std::to_string(bpp) + " width " + std::to_string(width));
            Img img;
            FillImage(img, width, 9, bpp, unsigned(width + bpp));
            EncodingOptions options;
            options.bmpCompression = 1;
            const Bytes file = WriteBytes<BmpEncoder>(img, options);
            folder.Put("rle.bmp", std::string(file.begin(), file.end()));
            int status = 0;
            const std::string rgb = RunCommand(convert + " " + folder.Linux("rle.bmp") + " -depth 8 rgb:-", &status);
            ASSERT_EQ(status, 0);
            std::string expected;
            ImgIteratorN* it = img.CreateIterator();
            for (int y = 0; y < img.GetHeight(); ++y)
                for (int x = 0; x < width; ++x) {
                    it->SetPos(x, y);
                    const DWORD c = it->GetPixelColor();
                    // The colour's low byte is taken as red, then green, then blue, matching the
                    // order of ImageMagick's rgb: output at 8 bits per channel.
                    expected += {char(c & 0xFF), char(c >> 8 & 0xFF), char(c >> 16 & 0xFF)};
                }
            delete it;
            EXPECT_EQ(rgb, expected);
        }
}

TEST(BmpDecoder, BadInput)
{
    // Huge dimensions: refused before any large block is made.
    struct Case {
        const char* what;
        int width, height, bpp, compression;
        int code;
    };
    const Case cases[] = {
        {"15000 x 15000 x 24 with no pixels", 15000, 15000, 24, 0, 6},
        {"30000 x -30000 x 8 with no pixels", 30000, -30000, 8, 0, 6},
        {"70000 x 70000 x 32", 70000, 70000, 32, 0, 4},
        {"RLE8 60000 x 60000", 60000, 60000, 8, 1, 4},
        {"height INT_MIN", 4, INT_MIN, 8, 0, 3},
        {"width 0", 0, 5, 8, 0, 3},
        {"depth 2", 4, 4, 2, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpLayout s;
        s.width = c.width;
        s.height = c.height;
        s.bpp = c.bpp;
        s.compression = c.compression;
        // There is no palette and only two pixel bytes. 15000 × 15000 × 24 alone would need
        // 675,000,000 bytes. The codes differ: 6 for the first two cases, 4 for 70000 × 70000 and
        // RLE8 60000 × 60000, and 3 for a height of INT_MIN, width 0 or depth 2.
        s.paletteEntries = 0;
        s.pixels = {0, 1};
        Img img;
        int code = -1;
        const size_t largest = LargestAllocationDuring([&] { code = ReadBytes<BmpDecoder>(img, MakeBmp(s)); });
        EXPECT_EQ(code, c.code);
        EXPECT_LT(largest, size_t(1) << 20);
    }

    // Every file cut at every offset: 6, or read when only the last 0 1 is missing.
    for (int bpp : {1, 4, 8, 16, 24, 32})
        for (int compression : {0, 1, 2}) {
            Img img;
            FillImage(img, 5, 3, bpp);
            EncodingOptions options;
            options.bmpCompression = compression;
            const Bytes file = WriteBytes<BmpEncoder>(img, options);
            for (size_t cut = 0; cut < file.size(); ++cut) {
                SCOPED_TRACE("depth " + std::to_string(bpp) + " compression " + std::to_string(compression) + " cut " +
                             std::to_string(cut));
                Img back;
                const int code = ReadBytes<BmpDecoder>(back, Bytes(file.begin(), file.begin() + long(cut)));
                // The check reads bmpCompression after the write, so a request the encoder turned
                // into 0 expects 6 at every cut. A run-length file still reads when it lacks only
                // its closing 0 1, or just the 1.
                if (options.bmpCompression == 1 && cut >= file.size() - 2)
                    EXPECT_EQ(code, -1);
                else
                    EXPECT_EQ(code, 6);
            }
        }
}

TEST(BmpEncoder, StreamFailuresAre7)
{
    Img img;
    FillImage(img, 9, 4, 8);
    for (unsigned size : {0u, 10u, 14u, 60u, 1078u, 1100u}) {
        SCOPED_TRACE(size);
        // The block is one byte longer than the sink's limit. The limits fall at the start (0),
        // inside the file header (10), at its end (14), inside the palette (60), at the palette's
        // end (1078), and inside the 48 pixel bytes of a 1126-byte file (1100).
        Bytes block(size + 1);
        ImgMemoryDataSink sink(block.data(), size);
        EncodingOptions options;
        EXPECT_EQ(CodeOf([&] { BmpEncoder().Write(img, sink, options); }), 7);
    }
    Img empty;
    // A cleared image is refused with the same code, 7.
    empty.Clear();
    VectorSink sink;
    EncodingOptions options;
    EXPECT_EQ(CodeOf([&] { BmpEncoder().Write(empty, sink, options); }), 7);
}
