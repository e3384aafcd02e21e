/*
 * Checks the PCX decoder and encoder against hand-built files. MakePcx lays out a 128-byte header
 * from a PcxLayout and appends coded line bytes. Runs builds run-length pairs, and Rgb turns a
 * decoded image into R G B bytes so it can be compared with ImageMagick's output. The tests cover
 * header acceptance and refusal codes under an allocation ceiling, decoding of runs, planes and
 * the trailing 256-colour palette, the encoder's exact bytes and refusals, round trips through
 * both codecs and the external converter, and every truncation of an encoded file. Every completed
 * read here returns -1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CodecTestSupport.h"
#include "TestFolder.h"

namespace {

// Header fields MakePcx writes. The defaults give an accepted 8-bit, one-plane image of width 1
// (xMax - xMin + 1) and height 1 (yMax - yMin + 1), with bytesPerLine left at 0 for each test to
// set.
struct PcxLayout {
    int manufacturer = 10, version = 5, encoding = 1;
    int bits = 8, planes = 1;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int bytesPerLine = 0;
    Bytes data;  // coded lines (and what follows)
};

// Writes, in order: four single bytes, six 16-bit values (the window, then 72 and 72), a 48-byte
// 16-entry colour table, a zero byte, the plane count, bytes per line and a 16-bit 1. This places
// planes at offset 65 and bytes per line at 66, where the encoder test looks for them.
Bytes MakePcx(const PcxLayout& s)
{
    Bytes b;
    AddAll(b, {unsigned(s.manufacturer), unsigned(s.version), unsigned(s.encoding), unsigned(s.bits)});
    for (int v : {s.xMin, s.yMin, s.xMax, s.yMax, 72, 72}) Add16(b, unsigned(v));
    // Entry i is (10i, 10i+1, 10i+2), so entry 15 is (150, 151, 152), which the 4-plane case in
    // Lines expects in the decoded palette.
    for (int i = 0; i < 16; ++i) AddAll(b, {unsigned(10 * i), unsigned(10 * i + 1), unsigned(10 * i + 2)});
    AddAll(b, {0, unsigned(s.planes)});
    Add16(b, unsigned(s.bytesPerLine));
    Add16(b, 1);
    // The fields above fill 4 + 12 + 48 + 2 + 2 + 2 = 70 bytes, so resize zero-fills the rest of
    // the 128-byte header before the data.
    b.resize(128, 0);
    b.insert(b.end(), s.data.begin(), s.data.end());
    return b;
}

// count bytes of value as runs of at most 63.
Bytes Runs(unsigned value, int count)
{
    Bytes out;
    // Each pair is a count byte 0xC0 + n followed by the value. Runs(1, 1000) gives fifteen runs
    // of 63 (945 bytes) and one of 55, which is 32 bytes in all.
    for (; count > 0; count -= 63) AddAll(out, {0xC0u + unsigned(std::min(count, 63)), value});
    return out;
}

// The colours of an image's pixels as R G B bytes, rows from the top.
std::string Rgb(Img& img)
{
    std::string out;
    ImgIteratorN* it = img.CreateIterator();
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) {
            it->SetPos(x, y);
            const DWORD c = it->GetPixelColor();
            // The colour is taken with red in the low byte, so the three shifts give R, G and B in
            // that order.
            out += {char(c & 0xFF), char(c >> 8 & 0xFF), char(c >> 16 & 0xFF)};
        }
    // The iterator from CreateIterator is deleted here by this function.
    delete it;
    return out;
}

}  // namespace

// Each case encodes a header with no line data. The read code, the format the decoder reports and
// the largest allocation are checked for every case; size and depth are checked only for accepted
// cases.
TEST(PCXDecoder, Headers)
{
    struct Case {
        const char* what;
        PcxLayout layout;
        int code;
        int width, height, bpp;
    };
    // All cases share yMin 3 and yMax 4, so an accepted image is 4 - 3 + 1 = 2 rows high.
    auto layout = [](int manufacturer, int version, int encoding, int bits, int planes, int xMin, int xMax, int bpl) {
        PcxLayout s;
        s.manufacturer = manufacturer;
        s.version = version;
        s.encoding = encoding;
        s.bits = bits;
        s.planes = planes;
        s.xMin = xMin;
        s.xMax = xMax;
        s.yMin = 3;
        s.yMax = 4;
        s.bytesPerLine = bpl;
        return s;
    };
    // Width is xMax - xMin + 1 (10 to 19 gives 10), and bpp is bits times planes (3 planes of 8
    // bits gives 24). In the "plane shorter" cases, bytes per line falls one short of what the
    // width needs: 10 pixels at 8 bits need 10 bytes, and at 1 bit they need 2.
    const Case cases[] = {
        {"version 0", layout(10, 0, 1, 8, 1, 0, 3, 4), -1, 4, 2, 8},
        {"version 2", layout(10, 2, 1, 8, 1, 0, 3, 4), -1, 4, 2, 8},
        {"version 3", layout(10, 3, 1, 8, 1, 0, 3, 4), -1, 4, 2, 8},
        {"version 5", layout(10, 5, 1, 8, 1, 0, 3, 4), -1, 4, 2, 8},
        {"x 10 to 19", layout(10, 5, 1, 8, 1, 10, 19, 10), -1, 10, 2, 8},
        {"1 bit", layout(10, 5, 1, 1, 1, 0, 9, 2), -1, 10, 2, 1},
        {"4 planes of 1 bit", layout(10, 5, 1, 1, 4, 0, 9, 2), -1, 10, 2, 4},
        {"3 planes of 8 bits", layout(10, 5, 1, 8, 3, 0, 9, 10), -1, 10, 2, 24},
        {"version 4", layout(10, 4, 1, 8, 1, 0, 3, 4), 6, 0, 0, 0},
        {"manufacturer 11", layout(11, 5, 1, 8, 1, 0, 3, 4), 6, 0, 0, 0},
        {"encoding 0", layout(10, 5, 0, 8, 1, 0, 3, 4), 6, 0, 0, 0},
        {"2 planes of 8 bits", layout(10, 5, 1, 8, 2, 0, 3, 4), 6, 0, 0, 0},
        {"3 planes of 1 bit", layout(10, 5, 1, 1, 3, 0, 3, 4), 3, 0, 0, 0},
        {"x max below x min", layout(10, 5, 1, 8, 1, 5, 3, 4), 3, 0, 0, 0},
        {"a plane shorter than the width: 8 bits", layout(10, 5, 1, 8, 1, 0, 9, 9), 6, 0, 0, 0},
        {"a plane shorter than the width: 24 bits", layout(10, 5, 1, 8, 3, 0, 9, 9), 6, 0, 0, 0},
        {"a plane shorter than the width: 4 bits", layout(10, 5, 1, 1, 4, 0, 9, 1), 6, 0, 0, 0},
        {"a plane shorter than the width: 1 bit", layout(10, 5, 1, 1, 1, 0, 9, 1), 6, 0, 0, 0},
        {"negative bytes per line", layout(10, 5, 1, 8, 1, 0, 9, -2), 6, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Img img;
        EncodingOptions options;
        int code = 0;
        // Refused or not, every header must leave options.format at 4 and allocate less than 1
        // MiB, so no refused header can size a large store.
        const size_t largest = LargestAllocationDuring([&] { code = ReadBytes<PCXDecoder>(img, MakePcx(c.layout), &options); });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(options.format, 4);
        EXPECT_LT(largest, size_t(1) << 20);
        if (c.code != -1) continue;
        EXPECT_EQ(img.GetWidth(), c.width);
        EXPECT_EQ(img.GetHeight(), c.height);
        EXPECT_EQ(img.GetBitsPerPixel(), c.bpp);
    }
    Img img;
    // 100 bytes are fewer than the 128-byte header, so the read is refused with 6.
    EXPECT_EQ(ReadBytes<PCXDecoder>(img, Bytes(100, 10)), 6);  // a short header
    // The window spans 32767 - (-32768) + 1 = 65536 pixels each way, at 3 planes with 32767 bytes
    // per line. The read is refused with 4 while still staying under 1 MiB of allocation.
    PcxLayout huge = layout(10, 5, 1, 8, 3, -32768, 32767, 32767);
    huge.yMin = -32768;
    huge.yMax = 32767;
    const size_t largest = LargestAllocationDuring([&] { EXPECT_EQ(ReadBytes<PCXDecoder>(img, MakePcx(huge)), 4); });
    EXPECT_LT(largest, size_t(1) << 20);
}

// Each case places coded bytes after a header for the given depth and size, then compares decoded
// rows.
TEST(PCXDecoder, Lines)
{
    struct Case {
        const char* what;
        int bits, planes, width, height, bpl;
        Bytes data;
        std::vector<Bytes> rows;
    };
    const Case cases[] = {
        {"24 bits, width 5, 6 bytes per plane", 8, 3, 5, 1, 6,
         {1, 2, 3, 4, 5, 99, 11, 12, 13, 14, 15, 99, 21, 22, 23, 24, 25, 99},
         {{21, 11, 1, 22, 12, 2, 23, 13, 3, 24, 14, 4, 25, 15, 5}}},
        {"8 bits with runs", 8, 1, 4, 2, 4, {0xC3, 7, 1, 0xC4, 0xC9, 0x0C}, {{7, 7, 7, 1}, {0xC9, 0xC9, 0xC9, 0xC9}}},
        {"a run crossing lines", 8, 1, 2, 2, 2, {0xC3, 4, 5}, {{4, 4}, {4, 5}}},
        {"count 0 is 256 copies", 8, 1, 200, 2, 200, {0xC0, 3, 0xC0 + 63, 9, 0xC0 + 63, 9, 0xC0 + 18, 9, 0x0C},
         {Bytes(200, 3), Bytes(56, 3)}},
        {"1000 bytes per line, cut to the row", 8, 1, 4, 2, 1000, Cat({Runs(1, 1000), Runs(2, 1000)}),
         {{1, 1, 1, 1}, {2, 2, 2, 2}}},
        {"truncated: the rest is 0", 8, 1, 4, 2, 4, {5, 6, 0xC2}, {{5, 6, 0, 0}, {0, 0, 0, 0}}},
        {"4 bits from planes", 1, 4, 4, 1, 1, {0xA0, 0xC1, 0xC0, 0x00, 0xC1, 0xF0}, {{0xBA, 0x98}}},
        {"1 bit", 1, 1, 10, 1, 2, {0xC1, 0xFF, 0x80}, {{0xFF, 0x80}}},
    };
    // In the 4-plane case each plane line is one byte (A0; C0 via C1 C0; 00; F0), and pixel x
    // takes bit 7 - x of plane p as its bit p. Pixel 0 is 1 + 2 + 8 = 11 and pixel 1 is 2 + 8 =
    // 10, packed as BA; pixels 2 and 3 give 9 and 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PcxLayout s;
        s.bits = c.bits;
        s.planes = c.planes;
        // xMax and yMax are inclusive, hence width - 1 and height - 1.
        s.xMax = c.width - 1;
        s.yMax = c.height - 1;
        s.bytesPerLine = c.bpl;
        s.data = c.data;
        Img img;
        // Truncation is not a failure: after 5 and 6, the lone C2 has no value byte, and
        // everything not yet decoded reads as 0.
        ASSERT_EQ(ReadBytes<PCXDecoder>(img, MakePcx(s)), -1);
        for (size_t y = 0; y < c.rows.size(); ++y) {
            Bytes row = RowBytes(img, int(y));
            // Store bytes past the expected length are cut off before comparing. This covers row
            // padding, and row 1 of the 256-copies case, where only the 56 threes are listed.
            row.resize(c.rows[y].size());
            EXPECT_EQ(row, c.rows[y]) << "row " << y;
        }
        if (c.planes == 4) {
            // A 16-colour image takes its palette from the header table MakePcx wrote.
            EXPECT_EQ(img.GetPalette()[15].rgbRed, 150);
            EXPECT_EQ(img.GetPalette()[15].rgbBlue, 152);
        }
    }

    // The 8-bit palette after the lines: a marker byte and 256 entries.
    PcxLayout s;
    s.xMax = 1;
    s.bytesPerLine = 2;
    // One 2-pixel row (1, 2), then the 0x0C marker and 256 entries where entry i is (255 - i, i,
    // 7), so entry 1 reads as (254, 1, 7).
    s.data = {1, 2, 0x0C};
    for (int i = 0; i < 256; ++i) AddAll(s.data, {unsigned(255 - i), unsigned(i), 7});
    Img img;
    ASSERT_EQ(ReadBytes<PCXDecoder>(img, MakePcx(s)), -1);
    EXPECT_EQ(img.GetPalette()[1].rgbRed, 254);
    EXPECT_EQ(img.GetPalette()[1].rgbGreen, 1);
    EXPECT_EQ(img.GetPalette()[1].rgbBlue, 7);
}

TEST(PCXEncoder, Layout)
{
    EncodingOptions options;
    // gifVersion is set only to check that the encoder leaves it at 1 while setting format to 4.
    options.gifVersion = 1;
    // 70 equal bytes: FF 05 C7 05; then the palette after 0C.
    Img wide(70, 1, 8, false);
    {
        ImgIterator it(wide);
        std::memset(it.GetRow(), 5, 70);
    }
    wide.SetPaletteEntry(1, 9, 8, 7);
    Bytes file = WriteBytes<PCXEncoder>(wide, options);
    EXPECT_EQ(options.format, 4);
    EXPECT_EQ(options.gifVersion, 1);
    // The size is 128 header bytes, the 4 coded bytes, then the marker and 256 three-byte entries
    // (1 + 768 = 769).
    ASSERT_EQ(file.size(), 128u + 4 + 769);
    EXPECT_EQ(Hex(Bytes(file.begin() + 128, file.begin() + 132)), "FF 05 C7 05");
    EXPECT_EQ(file[132], 0x0C);
    // Entry 1 starts at 136: after the marker at 132 and entry 0 at 133 to 135.
    EXPECT_EQ(Hex(Bytes(file.begin() + 136, file.begin() + 139)), "09 08 07");
    // The expected bytes are 0A 05 01 08, then the window 0,0 to 69,0 (0x45 = 69 for width 70),
    // then 0x96 = 150 for both resolutions.
    EXPECT_EQ(Hex(Bytes(file.begin(), file.begin() + 16)), "0A 05 01 08 00 00 00 00 45 00 00 00 96 00 96 00");
    // Offsets 64 to 69 hold a zero byte, one plane, 0x46 = 70 bytes per line, and then 1.
    EXPECT_EQ(Hex(Bytes(file.begin() + 64, file.begin() + 70)), "00 01 46 00 01 00");

    // A lone C5: C1 C5; an odd width's padding byte follows.
    Img lone(3, 1, 8, false);
    {
        ImgIterator it(lone);
        // Four bytes go into a 3-pixel row. The fourth fills the padding byte that the odd width
        // adds, and with the two 7s before it forms the run C3 07.
        const unsigned char row[] = {0xC5, 7, 7, 7};
        std::memcpy(it.GetRow(), row, 4);
    }
    file = WriteBytes<PCXEncoder>(lone, options);
    EXPECT_EQ(Hex(Bytes(file.begin() + 128, file.begin() + 131)), "C1 C5 C3");

    // 4 bits, width 5: 4 planes of 3 bytes.
    Img four;
    // The encoder writes this 4-bit, 5 x 3 image as 1 bit (byte 3) in 4 planes (byte 65).
    FillImage(four, 5, 3, 4);
    file = WriteBytes<PCXEncoder>(four, options);
    EXPECT_EQ(file[3], 1);
    EXPECT_EQ(file[65], 4);
    // 3 bytes per plane line: 5 pixels at 4 bits are 20 bits, rounded up to 3 bytes.
    EXPECT_EQ(file[66], 3);
    Img back;
    // Reading the file back must restore depth 4, the same pixel bytes and the 16 palette reds.
    ASSERT_EQ(ReadBytes<PCXDecoder>(back, file), -1);
    EXPECT_EQ(back.GetBitsPerPixel(), 4);
    EXPECT_EQ(PixelBytes(back), PixelBytes(four));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back.GetPalette()[i].rgbRed, four.GetPalette()[i].rgbRed) << i;

    for (int bpp : {16, 32}) {
        Img deep(2, 2, bpp, false);
        VectorSink sink;
        // Depths 16 and 32 are refused with 6 before any byte reaches the sink.
        EXPECT_EQ(CodeOf([&] { PCXEncoder().Write(deep, sink, options); }), 6);
        EXPECT_TRUE(sink.bytes.empty());
    }
    unsigned char block[200];
    ImgMemoryDataSink small(block, sizeof block);
    // A 200-byte memory sink cannot hold the 901-byte file written from wide above (128 + 4 +
    // 769), and the write gives 7.
    EXPECT_EQ(CodeOf([&] { PCXEncoder().Write(wide, small, options); }), 7);
}

TEST(PCXEncoder, RoundTripsAndImageMagickAgrees)
{
    // The test needs this converter: every depth and width is written, read back by both our
    // decoder and the converter as raw 8-bit RGB, and compared.
    const std::string convert = Tool("convert-im6.q16");
    ASSERT_FALSE(convert.empty());
    TestFolder folder;
    for (int bpp : {1, 4, 8, 24})
        for (int width : {1, 5, 8, 33}) {
            SCOPED_TRACE("depth " + std::to_string(bpp) + " width " + std::to_string(width));
            Img img;
            FillImage(img, width, 6, bpp, unsigned(width * bpp));
            if (bpp == 1) img.SetGrayPalette();  // a 1-bit file has no colours
            EncodingOptions options;
            const Bytes file = WriteBytes<PCXEncoder>(img, options);
            Img back;
            ASSERT_EQ(ReadBytes<PCXDecoder>(back, file), -1);
            EXPECT_EQ(back.GetBitsPerPixel(), bpp);
            EXPECT_EQ(PixelBytes(back), PixelBytes(img));
            folder.Put("x.pcx", std::string(file.begin(), file.end()));
            int status = 0;
            // rgb:- makes the converter print raw R G B bytes with rows from the top, the same
            // layout Rgb(img) produces.
            const std::string rgb = RunCommand(convert + " " + folder.Linux("x.pcx") + " -depth 8 rgb:-", &status);
            EXPECT_EQ(status, 0);
            std::string expected = Rgb(img);
            // ImageMagick shows a 1-bit file's set bits black: the same picture, inverted.
            if (bpp == 1)
                for (char& c : expected) c = static_cast<char>(~c);
            EXPECT_TRUE(rgb == expected) << "ImageMagick reads other colours";
        }
    // And ours reads ImageMagick's.
    for (const char* type : {"Palette", "TrueColor"}) {
        SCOPED_TRACE(type);
        int status = 0;
        RunCommand(convert + " -size 21x13 gradient:yellow-navy -colors 40 -type " + type + " " + folder.Linux("im.pcx"),
                   &status);
        ASSERT_EQ(status, 0);
        const std::string rgb = RunCommand(convert + " " + folder.Linux("im.pcx") + " -depth 8 rgb:-", &status);
        const std::string bytes = folder.Get("im.pcx");
        Img img;
        ASSERT_EQ(ReadBytes<PCXDecoder>(img, Bytes(bytes.begin(), bytes.end())), -1);
        EXPECT_TRUE(Rgb(img) == rgb);
    }
}

// Every prefix of a 9 x 4 file: under the 128-byte header it is refused with 6. From 128 on it
// reads with -1, because missing line bytes read as 0, as the truncated case in Lines shows.
TEST(PCXDecoder, CutAtEveryOffset)
{
    for (int bpp : {1, 4, 8, 24}) {
        Img img;
        FillImage(img, 9, 4, bpp);
        EncodingOptions options;
        const Bytes file = WriteBytes<PCXEncoder>(img, options);
        for (size_t cut = 0; cut < file.size(); ++cut) {
            SCOPED_TRACE("depth " + std::to_string(bpp) + " cut " + std::to_string(cut));
            Img back;
            EXPECT_EQ(ReadBytes<PCXDecoder>(back, Bytes(file.begin(), file.begin() + long(cut))), cut < 128 ? 6 : -1);
        }
    }
}
