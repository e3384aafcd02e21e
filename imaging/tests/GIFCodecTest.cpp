/*
 * Tests the GIF decoder and encoder against hand-built byte streams, against their own round trip,
 * and against ImageMagick and giflib's giftext. The helpers in the anonymous namespace build
 * headers, image descriptors and LZW data packed least significant bit first, so each decoder case
 * states exactly which codes and blocks it feeds. Decoder results are read back through the
 * options it fills and the rows RowBytes returns. Encoder output is checked byte by byte, decoded
 * again, and handed to the external tools through a TestFolder; the tool tests stop at their
 * ASSERT when Tool finds a program missing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CodecTestSupport.h"
#include "TestFolder.h"

namespace {

// Codes of one width packed least significant bit first into sub-blocks, with the terminator.
Bytes PackCodes(const std::vector<int>& codes, int width)
{
    Bytes data;
    // bits holds code bits not yet written and count says how many there are; after each whole
    // byte leaves, fewer than 8 remain, so at most 7 plus one code's width are ever pending.
    unsigned long bits = 0;
    int count = 0;
    for (int c : codes) {
        bits |= static_cast<unsigned long>(c) << count;
        count += width;
        while (count >= 8) {
            data.push_back(static_cast<unsigned char>(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    // A partial last byte keeps its unused high bits zero. For codes {4, 1, 2, 3, 5} at width 3,
    // the 15 bits give the bytes 8C 56, framed as 02 8C 56 00.
    if (count) data.push_back(static_cast<unsigned char>(bits));
    Bytes out;
    // Each sub-block holds at most 255 bytes and is preceded by its length, so 600 data bytes
    // become blocks of 255, 255 and 90.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(static_cast<unsigned char>(n));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    out.push_back(0);
    return out;
}

// Each pixel as its own code at 9 bits (code size 8): clear, the pixels, end.
Bytes LiteralData(const Bytes& pixels)
{
    // Clear is 256 and end is 257 for a minimum code size of 8; every pixel is sent as a literal
    // code below 256, so no table entry the decoder builds is ever referred to.
    std::vector<int> codes = {256};
    codes.insert(codes.end(), pixels.begin(), pixels.end());
    codes.push_back(257);
    // The leading byte is the minimum code size that starts the image data.
    Bytes out = {8};
    const Bytes packed = PackCodes(codes, 9);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

// Signature, screen descriptor and global table (entries (i, 2i, 3i)) of n entries, 0 for none.
Bytes Head(const char* signature, int width, int height, int globalEntries)
{
    Bytes b(signature, signature + 6);
    Add16(b, unsigned(width));
    Add16(b, unsigned(height));
    // bits ends as the smallest value with 2 << bits at least the count: 4 entries give 1, which
    // the flags byte declares as a table of 2^(1+1) = 4 entries.
    int bits = 0;
    while (globalEntries && (2 << bits) < globalEntries) ++bits;
    // 0x80 is set only when a table follows; the background index and aspect byte are written as
    // 0.
    AddAll(b, {globalEntries ? 0x80u | unsigned(bits) : 0u, 0, 0});
    for (int i = 0; i < globalEntries; ++i) AddAll(b, {unsigned(i) & 0xFF, unsigned(2 * i) & 0xFF, unsigned(3 * i) & 0xFF});
    return b;
}

Bytes Descriptor(int width, int height, unsigned flags)
{
    // Image separator 0x2C, then left 1 and top 2 as little-endian 16-bit values.
    Bytes b = {0x2C, 1, 0, 2, 0};
    Add16(b, unsigned(width));
    Add16(b, unsigned(height));
    // Bit 0x80 adds a local table sized by the low three bits (0x81 means 4 entries, the size of
    // local below); 0x40 marks interlaced rows.
    Add8(b, flags);
    return b;
}

}  // namespace

TEST(GIFDecoder, Streams)
{
    // Graphic control extension: block size 4, packed flags whose bit 0 is the transparency flag,
    // delay 10, transparent index 7, then the block terminator; gceOff differs only in that flag.
    const Bytes gce7 = {0x21, 0xF9, 4, 0x01, 10, 0, 7, 0};
    const Bytes gceOff = {0x21, 0xF9, 4, 0x00, 10, 0, 7, 0};
    // Both extensions carry chains of sub-blocks ended by a zero length: a comment of "abc" and
    // "de", and an application block of 11 bytes followed by one 3-byte sub-block.
    const Bytes comment = {0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0};
    const Bytes app = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    Bytes local = {};
    // Local entry i is (200 + i, 201 + i, 202 + i), so its entry 3 has red 203, which neither the
    // global nor the grey entry 3 has.
    for (int i = 0; i < 4; ++i) AddAll(local, {200u + i, 201u + i, 202u + i});
    struct Case {
        const char* what;
        Bytes stream;
        // code is the expected Img::Exception code, -1 for none; version, transparent and rows are
        // checked only when the read succeeds.
        int code;
        int version, transparent;
        std::vector<Bytes> rows;
        int paletteFrom;  // which table entry 1 comes from: 0 global, 1 local, 2 grey
    };
    // Rows follow from the LZW table: in "a string code", 1 then 2 adds entry 258 as (1, 2), so
    // 258 yields 1, 2; in "the next free code", 258 arrives before it exists and yields 1, 1. In
    // the case that sends 300, the next free code is 258, so decoding stops and the remaining
    // pixels stay 0.
    const Case cases[] = {
        {"89a, transparent 7", Cat({Head("GIF89a", 2, 2, 4), gce7, Descriptor(2, 2, 0), LiteralData({1, 2, 3, 0}), {0x3B}}),
         -1, 1, 7, {{1, 2}, {3, 0}}, 0},
        {"87a", Cat({Head("GIF87a", 2, 2, 4), Descriptor(2, 2, 0), LiteralData({1, 2, 3, 0})}), -1, 0, -1,
         {{1, 2}, {3, 0}}, 0},
        {"control flag clear", Cat({Head("GIF89a", 2, 1, 4), gceOff, Descriptor(2, 1, 0), LiteralData({1, 2})}), -1, 1,
         -1, {{1, 2}}, 0},
        {"other extensions and stray bytes skipped",
         Cat({Head("GIF89a", 2, 1, 4), comment, app, {0x00, 0x17}, gce7, Descriptor(2, 1, 0), LiteralData({3, 1})}), -1,
         1, 7, {{3, 1}}, 0},
        {"a local table wins", Cat({Head("GIF89a", 2, 1, 4), Descriptor(2, 1, 0x81), local, LiteralData({1, 2})}), -1, 1,
         -1, {{1, 2}}, 1},
        {"no table: grey", Cat({Head("GIF87a", 2, 1, 0), Descriptor(2, 1, 0), LiteralData({1, 2})}), -1, 0, -1,
         {{1, 2}}, 2},
        {"interlaced, 3 rows: 0, 2, 1",
         Cat({Head("GIF89a", 2, 3, 4), Descriptor(2, 3, 0x40), LiteralData({1, 1, 3, 3, 2, 2})}), -1, 1, -1,
         {{1, 1}, {2, 2}, {3, 3}}, 0},
        {"data ending early keeps 0", Cat({Head("GIF89a", 2, 2, 4), Descriptor(2, 2, 0), LiteralData({1, 2, 3})}), -1, 1,
         -1, {{1, 2}, {3, 0}}, 0},
        {"a code above the next free one ends",
         Cat({Head("GIF89a", 2, 2, 4), Descriptor(2, 2, 0), {8}, PackCodes({256, 1, 300, 2, 257}, 9)}), -1, 1, -1,
         {{1, 0}, {0, 0}}, 0},
        {"a string code", Cat({Head("GIF89a", 4, 1, 4), Descriptor(4, 1, 0), {8}, PackCodes({256, 1, 2, 258, 257}, 9)}),
         -1, 1, -1, {{1, 2, 1, 2}}, 0},
        {"the next free code", Cat({Head("GIF89a", 3, 1, 4), Descriptor(3, 1, 0), {8}, PackCodes({256, 1, 258, 257}, 9)}),
         -1, 1, -1, {{1, 1, 1}}, 0},
        {"code size 2", Cat({Head("GIF89a", 3, 1, 4), Descriptor(3, 1, 0), {2}, PackCodes({4, 1, 2, 3, 5}, 3)}), -1, 1,
         -1, {{1, 2, 3}}, 0},
        {"code size 12", Cat({Head("GIF89a", 2, 1, 4), Descriptor(2, 1, 0), {12}, PackCodes({4096, 1, 2}, 13)}), 6, 1, -1,
         {}, 0},
        {"signature GIF88a", Cat({Head("GIF88a", 2, 1, 4), Descriptor(2, 1, 0), LiteralData({1, 2})}), 6, 0, 0, {}, 0},
        {"short header", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0}, 6, 0, 0, {}, 0},
        {"no image before the data ends", Head("GIF89a", 2, 1, 4), 6, 0, 0, {}, 0},
        {"width 0", Cat({Head("GIF89a", 2, 1, 4), Descriptor(0, 1, 0), LiteralData({})}), 3, 0, 0, {}, 0},
        {"65535 x 65535", Cat({Head("GIF89a", 2, 1, 4), Descriptor(65535, 65535, 0), LiteralData({1})}), 4, 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Img img;
        EncodingOptions options;
        // gifTransparent starts at 99 so the expected -1 or 7 proves the decoder wrote it, while
        // bmpCompression 2 must come back unchanged.
        options.bmpCompression = 2;
        options.gifTransparent = 99;
        EXPECT_EQ(ReadBytes<GIFDecoder>(img, c.stream, &options), c.code);
        // format is checked for rejected streams too, so it must be set even when the read fails.
        EXPECT_EQ(options.format, 3);
        EXPECT_EQ(options.bmpCompression, 2);
        if (c.code != -1) continue;
        EXPECT_EQ(options.gifVersion, c.version);
        EXPECT_EQ(options.gifTransparent, c.transparent);
        ASSERT_EQ(img.GetBitsPerPixel(), 8);
        ASSERT_EQ(img.GetHeight(), int(c.rows.size()));
        for (size_t y = 0; y < c.rows.size(); ++y) EXPECT_EQ(RowBytes(img, int(y)), c.rows[y]) << "row " << y;
        const RGBQUAD* p = img.GetPalette();
        // Entry 3 has red 3 both in the global table (i, 2i, 3i) and in the grey fill, so only the
        // local table gives a different value.
        const int first = c.paletteFrom == 0 ? 3 : c.paletteFrom == 1 ? 203 : 3;
        EXPECT_EQ(p[3].rgbRed, first);
        // Entries past the 4-entry table, up to 255, must read as grey: index 200 has blue 200.
        EXPECT_EQ(p[4].rgbRed, 4);  // beyond a 4-entry table: grey
        EXPECT_EQ(p[4].rgbGreen, 4);
        EXPECT_EQ(p[200].rgbBlue, 200);
    }

    // The trailer before any image: the image stays as it was.
    Img kept(3, 2, 24, false);
    // The trailer 0x3B precedes the descriptor, so the read succeeds without creating an image and
    // the 3 x 2, 24-bit image is unchanged.
    EXPECT_EQ(ReadBytes<GIFDecoder>(kept, Cat({Head("GIF89a", 2, 1, 4), {0x3B}, Descriptor(2, 1, 0)})), -1);
    EXPECT_EQ(kept.GetBitsPerPixel(), 24);
    EXPECT_EQ(kept.GetWidth(), 3);
}

TEST(GIFDecoder, ThrowFlagDecidesShortData)
{
    // The data declares a 5-byte sub-block but only 3 bytes follow.
    const Bytes stream = Cat({Head("GIF89a", 2, 2, 4), Descriptor(2, 2, 0), {8, 5, 0, 3, 8}});  // cut in its data
    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "flag set" : "flag clear");
        Bytes bytes = stream;
        ImgMemoryDataSrc src(bytes.data(), unsigned(bytes.size()));
        src.SetThrowError(strict);
        Img img;
        // The memory source's throw flag alone decides the result: set, the short block gives code
        // 6; clear, the read ends without an exception.
        EXPECT_EQ(CodeOf([&] { GIFDecoder().Read(img, src, nullptr); }), strict ? 6 : -1);
        // SetThrowError's return is compared with the flag set before the read, so the decoder
        // must restore whatever setting it found.
        EXPECT_EQ(src.SetThrowError(false), strict);  // left as found
    }
}

TEST(GIFEncoder, Layout)
{
    // 1 x 1 of index 0: clear, 0, end in 9 bits each.
    Img one(1, 1, 8, false);
    EncodingOptions options;
    // An out-of-range gifVersion of 7 must be written as 87a and stored back as 0; bmpFlags 3 must
    // be left alone.
    options.gifVersion = 7;
    options.bmpFlags = 3;
    Bytes file = WriteBytes<GIFEncoder>(one, options);
    EXPECT_EQ(options.gifVersion, 0);
    EXPECT_EQ(options.format, 3);
    EXPECT_EQ(options.bmpFlags, 3);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
    // Width 1, height 1, flags F7 (a global table with size field 7, so 256 entries of 3 bytes,
    // 768 in all), background FF, aspect 0.
    EXPECT_EQ(Hex(Bytes(file.begin() + 6, file.begin() + 13)), "01 00 01 00 F7 FF 00");
    // After the table: a descriptor at 0, 0 of 1 x 1, minimum code size 8, one 4-byte sub-block
    // and the trailer. Codes 256, 0, 257 at 9 bits fill bits 0 to 26; 256 sets bit 8 and 257 sets
    // bits 18 and 26, giving 00 01 04 04.
    EXPECT_EQ(Hex(Bytes(file.begin() + 13 + 768, file.end())), "2C 00 00 00 00 01 00 01 00 00 08 04 00 01 04 04 00 3B");

    // GIF89a with transparent index 5.
    options.gifVersion = 1;
    options.gifTransparent = 5;
    file = WriteBytes<GIFEncoder>(one, options);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
    // Byte 11 is the background index, which the encoder sets to the transparent index.
    EXPECT_EQ(file[11], 5);
    // The control extension follows the global table directly: flags 1, delay 0x64 = 100, index 5.
    EXPECT_EQ(Hex(Bytes(file.begin() + 13 + 768, file.begin() + 13 + 768 + 8)), "21 F9 04 01 64 00 05 00");
    EncodingOptions read;
    Img back;
    ASSERT_EQ(ReadBytes<GIFDecoder>(back, file, &read), -1);
    EXPECT_EQ(read.gifTransparent, 5);
    EXPECT_EQ(read.gifVersion, 1);

    // No transparent index: flags 0, index FF.
    options.gifTransparent = -1;
    file = WriteBytes<GIFEncoder>(one, options);
    EXPECT_EQ(Hex(Bytes(file.begin() + 13 + 768, file.begin() + 13 + 768 + 8)), "21 F9 04 00 64 00 FF 00");

    // Other depths: 6 before anything is written.
    for (int bpp : {1, 4, 16, 24, 32}) {
        SCOPED_TRACE(bpp);
        Img deep(2, 2, bpp, false);
        VectorSink sink;
        // Only 8 bits per pixel is written; every other depth must give 6 with the sink still
        // empty.
        EXPECT_EQ(CodeOf([&] { GIFEncoder().Write(deep, sink, options); }), 6);
        EXPECT_TRUE(sink.bytes.empty());
    }
    // A failing sink: 6.
    unsigned char block[100];
    // The 100-byte block is smaller than the 781 bytes of header and table, and the write must
    // give 6.
    ImgMemoryDataSink small(block, sizeof block);
    EXPECT_EQ(CodeOf([&] { GIFEncoder().Write(one, small, options); }), 6);
}

TEST(GIFEncoder, RoundTripsAndToolsAgree)
{
    const std::string giftext = Tool("giftext");
    const std::string convert = Tool("convert-im6.q16");
    ASSERT_FALSE(giftext.empty());
    ASSERT_FALSE(convert.empty());
    TestFolder folder;
    struct Case {
        int width, height;
        unsigned seed;
        int colours;  // distinct values used
    };
    const Case cases[] = {{1, 1, 1, 1}, {7, 3, 2, 2}, {64, 64, 3, 256}, {300, 200, 4, 16}, {500, 400, 5, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Img img;
        FillImage(img, c.width, c.height, 8, c.seed);
        {
            // Indices are reduced modulo colours so only that many distinct values appear; a
            // colours value of 1 makes every pixel 0.
            ImgIterator it(img);
            do
                for (int x = 0; x < c.width; ++x) it.GetRow()[x] = static_cast<unsigned char>(it.GetRow()[x] % c.colours);
            while (it.NextRow());
        }
        EncodingOptions options;
        options.gifVersion = 1;
        options.gifTransparent = 5;
        const Bytes file = WriteBytes<GIFEncoder>(img, options);
        Img back;
        EncodingOptions read;
        ASSERT_EQ(ReadBytes<GIFDecoder>(back, file, &read), -1);
        EXPECT_EQ(PixelBytes(back), PixelBytes(img));
        // Green is compared for all 256 entries, so the encoder must store the full palette.
        for (int i = 0; i < 256; ++i) EXPECT_EQ(back.GetPalette()[i].rgbGreen, img.GetPalette()[i].rgbGreen);

        folder.Put("x.gif", std::string(file.begin(), file.end()));
        int status = 0;
        const std::string text = RunCommand(giftext + " " + folder.Linux("x.gif"), &status);
        EXPECT_EQ(status, 0);
        for (const std::string& line :
             {std::string("GIF89 graphics control"), std::string("Transparency on: yes"),
              std::string("DelayTime: 100"), std::string("Transparent Index: 5"),
              "Image Size - Left = 0, Top = 0, Width = " + std::to_string(c.width) +
                  ", Height = " + std::to_string(c.height) + ".",
              std::string("GIF file terminated normally.")})
            EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
        // giftext reports the background index, which the encoder sets to the transparent index 5.
        EXPECT_NE(text.find("BackGround = 5"), std::string::npos) << text;
        // ImageMagick decodes the file to raw 8-bit RGB triples; expected looks each index up in
        // the source palette, so a difference in pixels or in palette both show.
        const std::string indices = RunCommand(convert + " " + folder.Linux("x.gif") + " -depth 8 rgb:-", &status);
        EXPECT_EQ(status, 0);
        std::string expected;
        for (int y = 0; y < c.height; ++y)
            for (const unsigned char v : RowBytes(img, y)) {
                const RGBQUAD& q = img.GetPalette()[v];
                expected += {char(q.rgbRed), char(q.rgbGreen), char(q.rgbBlue)};
            }
        EXPECT_TRUE(indices == expected) << "ImageMagick decodes other colours";
    }
}

TEST(GIFDecoder, ReadsImageMagickFiles)
{
    const std::string convert = Tool("convert-im6.q16");
    ASSERT_FALSE(convert.empty());
    TestFolder folder;
    for (const char* interlace : {"None", "Line"}) {
        SCOPED_TRACE(interlace);
        const std::string gif = folder.Linux(std::string("im-") + interlace + ".gif");
        int status = 0;
        // ImageMagick writes a 37 x 29 gradient reduced to 50 colours, once plain and once
        // interlaced, and the decoder's palette lookup must match the RGB ImageMagick reads back
        // from the same file.
        RunCommand(convert + " -size 37x29 gradient:red-blue -colors 50 -interlace " + interlace + " " + gif, &status);
        ASSERT_EQ(status, 0);
        const std::string rgb = RunCommand(convert + " " + gif + " -depth 8 rgb:-", &status);
        ASSERT_EQ(status, 0);
        Img img;
        const std::string bytes = folder.Get(std::string("im-") + interlace + ".gif");
        ASSERT_EQ(ReadBytes<GIFDecoder>(img, Bytes(bytes.begin(), bytes.end())), -1);
        std::string ours;
        for (int y = 0; y < img.GetHeight(); ++y)
            for (const unsigned char v : RowBytes(img, y)) {
                const RGBQUAD& q = img.GetPalette()[v];
                ours += {char(q.rgbRed), char(q.rgbGreen), char(q.rgbBlue)};
            }
        EXPECT_TRUE(ours == rgb);
    }
}

TEST(GIFDecoder, BadInput)
{
    // Every cut of a real stream: never a crash; the header's cuts are 6.
    Img img;
    FillImage(img, 40, 30, 8);
    EncodingOptions options;
    options.gifVersion = 1;
    const Bytes file = WriteBytes<GIFEncoder>(img, options);
    // Every prefix of a 40 x 30 encoding is read with the throw flag clear and set.
    for (size_t cut = 0; cut < file.size(); ++cut)
        for (bool strict : {false, true}) {
            SCOPED_TRACE("cut " + std::to_string(cut) + (strict ? " flag set" : ""));
            Bytes bytes(file.begin(), file.begin() + long(cut));
            ImgMemoryDataSrc src(bytes.data(), unsigned(bytes.size()));
            src.SetThrowError(strict);
            Img back;
            const int code = CodeOf([&] { GIFDecoder().Read(back, src, nullptr); });
            // 13 + 768 + 8 + 10 covers header, global table, control extension and descriptor; a
            // cut inside them gives 6. With the flag set, a cut missing 6 or more bytes also gives
            // 6; with it clear, any later cut succeeds. Flag-set cuts missing only the last 5
            // bytes need only not crash.
            if (cut < 13 + 768 + 8 + 10 || (strict && cut + 5 < file.size())) {
                EXPECT_EQ(code, 6);
            } else if (!strict) {
                EXPECT_EQ(code, -1);
            }
        }

    // Codes with no clear code until the table is full: decoding ends there.
    std::vector<int> codes = {256};
    for (int i = 0; i < 5000; ++i) codes.push_back(i % 7);
    // 5000 literal codes i % 7 follow one clear with no further clear; the leading 8 is the
    // minimum code size.
    Bytes data = {8};
    // The width grows with the table: pack by hand.
    {
        unsigned long bits = 0;
        int count = 0, width = 9, next = 258;
        Bytes packed;
        bool first = true;
        for (int c : codes) {
            bits |= static_cast<unsigned long>(c) << count;
            count += width;
            while (count >= 8) {
                packed.push_back(static_cast<unsigned char>(bits));
                bits >>= 8;
                count -= 8;
            }
            // Mirrors the decoder's table: clear adds no entry and neither does the first code
            // after it; each later code adds one entry at next.
            if (c == 256) continue;
            if (first) {
                first = false;
                continue;
            }
            // When next reaches 1 << width, later codes are one bit wider: after 254 entries next
            // is 512 and width becomes 10. Once next reaches 4096 nothing changes and width stays
            // 12.
            if (next < 4096 && ++next == (1 << width) && width < 12) ++width;
        }
        for (size_t at = 0; at < packed.size(); at += 255) {
            const size_t n = std::min<size_t>(255, packed.size() - at);
            data.push_back(static_cast<unsigned char>(n));
            data.insert(data.end(), packed.begin() + long(at), packed.begin() + long(at + n));
        }
        data.push_back(0);
    }
    Img full;
    // The 100 x 100 read whose data fills the table must succeed, with LargestAllocationDuring
    // reporting under 1 MiB.
    const size_t largest = LargestAllocationDuring(
        [&] { EXPECT_EQ(ReadBytes<GIFDecoder>(full, Cat({Head("GIF89a", 100, 100, 0), Descriptor(100, 100, 0), data})), -1); });
    EXPECT_LT(largest, size_t(1) << 20);
    // The first two codes after clear are 0 and 1, so row 0 starts 0, 1.
    EXPECT_EQ(RowBytes(full, 0)[0], 0);
    EXPECT_EQ(RowBytes(full, 0)[1], 1);
}
