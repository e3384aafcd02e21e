/*
 * Tests the PNG decoder and encoder using files that MakePng builds from a PngLayout of seeded
 * noise rows. Pixels are checked against the store's BGR byte order, along with palettes and the
 * alpha and transparency lists the decoder writes into EncodingOptions. A second group compares
 * the quick reader PNGPlainReader with a read through libpng alone. It uses PngOutcome, which
 * records code, pixels, palette, option lists and bytes consumed, so any difference fails. The
 * last group rearranges chunks and zlib streams, rewriting CRCs so that only the Adler-32 is
 * wrong, and requires both ways to refuse such data with 6.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AllocationWatch.h"
#include "PNGPlainReader.h"
#include "PngTestSupport.h"

namespace {

// A linear congruential sequence: each step multiplies by 1103515245 and adds 12345 modulo 2^32,
// then keeps bits 23 to 30. A given size and seed always give the same bytes.
Bytes Noise(size_t n, unsigned seed)
{
    Bytes b(n);
    for (auto& v : b) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<unsigned char>(seed >> 23);
    }
    return b;
}

// Rows are sized by PngRowSize and filled with noise. Callers change rows, palette, tRNS or
// interlacing afterwards, before MakePng.
PngLayout Layout(int width, int height, int bitDepth, int colourType, unsigned seed = 5)
{
    PngLayout s;
    s.width = width;
    s.height = height;
    s.bitDepth = bitDepth;
    s.colourType = colourType;
    s.rows = Noise(PngRowSize(s) * height, seed);
    return s;
}

// The store bytes a file's samples become: one sample of 8 bits per byte
// (the high byte of 16-bit samples), colour reordered blue, green, red.
Bytes Expected(const PngLayout& s, int outChannels, const std::function<Bytes(const unsigned char*)>& pixel)
{
    Bytes out;
    // step is the bytes per pixel, channels times 1 or 2. The loop below takes the first byte of
    // each sample, which for 16-bit samples is the high one, because PNG stores them big-endian.
    const size_t channels = PngChannels(s.colourType), step = channels * (s.bitDepth / 8);
    (void)outChannels;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const unsigned char* p = s.rows.data() + y * PngRowSize(s) + x * step;
            unsigned char samples[4];
            for (size_t c = 0; c < channels; ++c) samples[c] = p[c * (s.bitDepth / 8)];
            const Bytes px = pixel(samples);
            out.insert(out.end(), px.begin(), px.end());
        }
    return out;
}

unsigned char Composite(unsigned fg, unsigned alpha, unsigned bg)
{
    // Divides fg*alpha + bg*(255 - alpha) by 255 with rounding. For example, fg 0, alpha 128, bg
    // 255 gives temp 32385 + 128 = 32513, then (32513 + 127) >> 8 = 127.
    const unsigned temp = fg * alpha + bg * (255 - alpha) + 128;
    return static_cast<unsigned char>(((temp + (temp >> 8)) >> 8) & 0xFF);
}

}  // namespace

TEST(PNGDecoder, ReadsEveryKind)
{
    std::vector<png_color> four = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {200, 210, 220}};
    PngLayout palette = Layout(7, 3, 8, PNG_COLOR_TYPE_PALETTE);
    // Indices are masked to 0..3 so each one names one of the four colours; the tRNS covers only
    // the first three.
    for (auto& v : palette.rows) v &= 3;
    palette.palette = four;
    palette.trns = {0, 128, 255};
    PngLayout rgbTrns = Layout(3, 2, 8, PNG_COLOR_TYPE_RGB);
    rgbTrns.trnsColour = true;
    rgbTrns.colour.red = 0x12, rgbTrns.colour.green = 0x34, rgbTrns.colour.blue = 0x56;
    PngLayout greyTrns = Layout(3, 2, 8, PNG_COLOR_TYPE_GRAY);
    greyTrns.trnsColour = true;
    greyTrns.colour.gray = 0x77;
    PngLayout rgba = Layout(4, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA);
    // The eight 4-byte pixels take alpha 0, 255, 128 and 64 in turn, so blending meets the clear,
    // opaque and partial cases.
    for (int i = 0; i < 8; ++i) rgba.rows[size_t(i) * 4 + 3] = BYTE(i % 4 == 0 ? 0 : i % 4 == 1 ? 255 : i % 4 == 2 ? 128 : 64);

    const auto bgr = [](const unsigned char* p) { return Bytes{p[2], p[1], p[0]}; };
    const auto bgrx = [](const unsigned char* p) { return Bytes{p[2], p[1], p[0], 0xFF}; };
    const auto grey = [](const unsigned char* p) { return Bytes{p[0]}; };
    struct Case {
        const char* what;
        PngLayout layout;
        int wantBpp;                      // pngBitsPerPixel asked
        COLORREF background;
        int bpp;                          // the image's depth
        std::function<Bytes(const unsigned char*)> pixel;
        bool greyRamp;
        Bytes alpha;
        std::vector<COLORREF> transparent;
    };
    // Grey files come out 8-bit over a grey ramp palette. RGB and RGBA come out at 24 or 32 bits
    // as asked, with 7 read as 24. Only RGBA at 24 is blended onto the background. A tRNS colour
    // lands in pngTransparent, and palette alpha lands in pngAlpha.
    const Case cases[] = {
        {"grey 8", Layout(5, 3, 8, PNG_COLOR_TYPE_GRAY), 24, 0xFFFFFF, 8, grey, true, {}, {}},
        {"grey 16", Layout(5, 3, 16, PNG_COLOR_TYPE_GRAY), 24, 0xFFFFFF, 8, grey, true, {}, {}},
        {"grey and alpha 8", Layout(5, 3, 8, PNG_COLOR_TYPE_GRAY_ALPHA), 24, 0xFFFFFF, 8, grey, true, {}, {}},
        {"grey and alpha 16", Layout(5, 3, 16, PNG_COLOR_TYPE_GRAY_ALPHA), 32, 0xFFFFFF, 8, grey, true, {}, {}},
        {"grey with a tRNS colour", greyTrns, 24, 0xFFFFFF, 8, grey, true, {}, {0}},
        {"palette with a 3-entry tRNS", palette, 24, 0xFFFFFF, 8, grey, false, {0, 128, 255}, {}},
        {"RGB 8", Layout(6, 4, 8, PNG_COLOR_TYPE_RGB), 24, 0xFFFFFF, 24, bgr, false, {}, {}},
        {"RGB 16", Layout(6, 4, 16, PNG_COLOR_TYPE_RGB), 24, 0xFFFFFF, 24, bgr, false, {}, {}},
        {"RGB 8 at 32", Layout(6, 4, 8, PNG_COLOR_TYPE_RGB), 32, 0xFFFFFF, 32, bgrx, false, {}, {}},
        {"RGB 16 at 32", Layout(6, 4, 16, PNG_COLOR_TYPE_RGB), 32, 0xFFFFFF, 32, bgrx, false, {}, {}},
        {"RGB asked at 7 bits", Layout(6, 4, 8, PNG_COLOR_TYPE_RGB), 7, 0xFFFFFF, 24, bgr, false, {}, {}},
        {"RGB with a tRNS colour", rgbTrns, 24, 0xFFFFFF, 24, bgr, false, {}, {RGB(0x12, 0x34, 0x56)}},
        {"RGBA at 32 keeps alpha", rgba, 32, 0xFFFFFF, 32, [](const unsigned char* p) { return Bytes{p[2], p[1], p[0], p[3]}; },
         false, {}, {}},
        {"RGBA at 24 on white", rgba, 24, 0xFFFFFF, 24,
         [](const unsigned char* p) { return Bytes{Composite(p[2], p[3], 255), Composite(p[1], p[3], 255), Composite(p[0], p[3], 255)}; },
         false, {}, {}},
        {"RGBA at 24 on a colour", rgba, 24, RGB(10, 100, 200), 24,
         [](const unsigned char* p) { return Bytes{Composite(p[2], p[3], 200), Composite(p[1], p[3], 100), Composite(p[0], p[3], 10)}; },
         false, {}, {}},
        {"RGBA 16 at 32", Layout(3, 3, 16, PNG_COLOR_TYPE_RGB_ALPHA), 32, 0xFFFFFF, 32,
         [](const unsigned char* p) { return Bytes{p[2], p[1], p[0], p[3]}; }, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = MakePng(c.layout);
        Img img;
        EncodingOptions options;
        // The stale format, pngAlpha and pngTransparent must all be replaced. Format becomes 1,
        // the lists hold only what the file gives, and pngBitsPerPixel comes back as 32 or 24.
        options.format = 9;
        options.pngBitsPerPixel = static_cast<BYTE>(c.wantBpp);
        options.pngBackground = c.background;
        options.pngAlpha = {1, 2};
        options.pngTransparent = {5};
        ASSERT_EQ(ReadBytes<PNGDecoder>(img, file, &options), -1);
        EXPECT_EQ(options.format, 1);
        EXPECT_EQ(options.pngBitsPerPixel, c.wantBpp == 32 ? 32 : 24);
        EXPECT_EQ(img.GetBitsPerPixel(), c.bpp);
        EXPECT_EQ(img.GetWidth(), c.layout.width);
        EXPECT_EQ(img.GetHeight(), c.layout.height);
        EXPECT_EQ(PixelBytes(img), Expected(c.layout, 0, c.pixel));
        EXPECT_EQ(options.pngAlpha, c.alpha);
        EXPECT_EQ(options.pngTransparent, c.transparent);
        if (c.greyRamp) {
            // The grey ramp gives palette entry i a red of i, for all 256 entries.
            for (int i = 0; i < 256; ++i) EXPECT_EQ(img.GetPalette()[i].rgbRed, i);
        }
        if (c.layout.colourType == PNG_COLOR_TYPE_PALETTE)
            for (size_t i = 0; i < c.layout.palette.size(); ++i) {
                const RGBQUAD q = img.GetPalette()[i];
                EXPECT_EQ(q.rgbRed, c.layout.palette[i].red);
                EXPECT_EQ(q.rgbGreen, c.layout.palette[i].green);
                EXPECT_EQ(q.rgbBlue, c.layout.palette[i].blue);
            }

        // Without a record: the same pixels at the default depths.
        if (c.wantBpp == 24 && c.background == 0xFFFFFF) {
            Img plain;
            ASSERT_EQ(ReadBytes<PNGDecoder>(plain, file), -1);
            EXPECT_EQ(PixelBytes(plain), PixelBytes(img));
        }
    }
}

// Grey and palette files at depths 1 and 4 load as packed 1- or 4-bit images, while depth 2 is
// refused with 3. Each file is read plain and again Adam7-interlaced, and both reads must give the
// same code and pixels.
TEST(PNGDecoder, SmallDepthsInterlaceAndRefusals)
{
    struct Case {
        const char* what;
        int bitDepth, colourType;
        int code, bpp;
    };
    const Case cases[] = {
        {"grey 1", 1, PNG_COLOR_TYPE_GRAY, -1, 1},       {"grey 4", 4, PNG_COLOR_TYPE_GRAY, -1, 4},
        {"palette 1", 1, PNG_COLOR_TYPE_PALETTE, -1, 1}, {"palette 4", 4, PNG_COLOR_TYPE_PALETTE, -1, 4},
        {"grey 2", 2, PNG_COLOR_TYPE_GRAY, 3, 0},        {"palette 2", 2, PNG_COLOR_TYPE_PALETTE, 3, 0},
        {"RGB 8", 8, PNG_COLOR_TYPE_RGB, -1, 24},        {"palette 8", 8, PNG_COLOR_TYPE_PALETTE, -1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PngLayout s = Layout(13, 11, c.bitDepth, c.colourType);
        if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
            // A palette of 2^bitDepth entries, so every index in the noise rows names a colour.
            for (int i = 0; i < (1 << c.bitDepth); ++i) s.palette.push_back(png_color{BYTE(i * 9), BYTE(255 - i), BYTE(i)});
        }
        Img plain;
        EXPECT_EQ(ReadBytes<PNGDecoder>(plain, MakePng(s)), c.code);
        s.interlace = true;
        Img adam7;
        EXPECT_EQ(ReadBytes<PNGDecoder>(adam7, MakePng(s)), c.code);
        if (c.code != -1) continue;
        EXPECT_EQ(plain.GetBitsPerPixel(), c.bpp);
        EXPECT_EQ(PixelBytes(adam7), PixelBytes(plain));
        if (c.bpp <= 8) {
            // Packed rows as PNG packs them: the store has the file's bytes.
            Bytes rows;
            for (int y = 0; y < s.height; ++y) {
                Bytes row(s.rows.begin() + y * PngRowSize(s), s.rows.begin() + (y + 1) * PngRowSize(s));
                const int bits = s.width * c.bitDepth;
                // Bits past the last pixel in a row's final byte are noise in the file but 0 in
                // the store. Width 13 at 1 bit leaves 13 % 8 = 5 bits, kept by 0xFF00 >> 5 = 0xF8;
                // at 4 bits, 52 % 8 = 4 keeps 0xF0.
                if (bits % 8) row.back() &= static_cast<unsigned char>(0xFF00 >> (bits % 8));
                rows.insert(rows.end(), row.begin(), row.end());
            }
            EXPECT_EQ(PixelBytes(plain), rows);
        }
    }
}

TEST(PNGDecoder, DefaultPalette)
{
    // PNGDecoder::_init must already be true before any decode here. The listed entries are fixed,
    // and entries 10 to 245 must be grey, rising about 255 / 235 per step, within 1.
    EXPECT_TRUE(PNGDecoder::_init);
    const RGBQUAD* p = PNGDecoder::DefaultPalette();
    const struct {
        int index;
        BYTE r, g, b;
    } fixed[] = {{0, 0, 0, 0},       {1, 128, 0, 0},       {8, 192, 220, 192}, {9, 166, 202, 240},
                 {246, 255, 251, 240}, {247, 160, 160, 164}, {252, 0, 0, 255},   {255, 255, 255, 255}};
    for (const auto& f : fixed) {
        SCOPED_TRACE(f.index);
        EXPECT_EQ(p[f.index].rgbRed, f.r);
        EXPECT_EQ(p[f.index].rgbGreen, f.g);
        EXPECT_EQ(p[f.index].rgbBlue, f.b);
    }
    // Entries 10 .. 245: an even ramp from black to white.
    EXPECT_EQ(p[10].rgbRed, 0);
    EXPECT_EQ(p[245].rgbRed, 255);
    for (int i = 10; i <= 245; ++i) {
        EXPECT_EQ(p[i].rgbRed, p[i].rgbGreen);
        EXPECT_EQ(p[i].rgbRed, p[i].rgbBlue);
        if (i > 10) {
            EXPECT_NEAR(p[i].rgbRed - p[i - 1].rgbRed, 255.0 / 235, 1.0);
        }
    }
}

// Each depth is written and then read by bare libpng through ReadPng. Depths up to 8 must be
// palette files at their own bit depth; 24 and 32 must be 8-bit RGB and RGBA.
TEST(PNGEncoder, BareLibraryReadsWhatWeWrite)
{
    for (int bpp : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE("depth " + std::to_string(bpp));
        Img img;
        FillImage(img, 9, 5, bpp);
        EncodingOptions options;
        options.format = 7;
        // The test supplies three alpha values, but a 1-bit palette has only two entries, so only
        // 9 and 99 may appear in the tRNS.
        if (bpp <= 8) options.pngAlpha = {9, 99, 199};
        const Bytes file = WriteBytes<PNGEncoder>(img, options);
        EXPECT_EQ(options.format, 1);
        const PngRead r = ReadPng(file);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.width, 9u);
        EXPECT_EQ(r.height, 5u);
        if (bpp <= 8) {
            EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_PALETTE);
            EXPECT_EQ(r.bitDepth, bpp);
            ASSERT_EQ(r.palette.size(), size_t(1) << bpp);
            for (int i = 0; i < (1 << bpp); ++i) {
                EXPECT_EQ(r.palette[i].red, img.GetPalette()[i].rgbRed);
                EXPECT_EQ(r.palette[i].green, img.GetPalette()[i].rgbGreen);
                EXPECT_EQ(r.palette[i].blue, img.GetPalette()[i].rgbBlue);
            }
            // No more alpha values than palette entries.
            EXPECT_EQ(r.trns, bpp == 1 ? (Bytes{9, 99}) : (Bytes{9, 99, 199}));
            Bytes rows = r.rows;
            const int bits = 9 * bpp;
            const size_t n = (bits + 7) / 8;
            if (bits % 8)
                for (size_t y = 0; y < 5; ++y) rows[y * n + n - 1] &= static_cast<unsigned char>(0xFF00 >> (bits % 8));
            EXPECT_EQ(rows, PixelBytes(img));
        } else {
            EXPECT_EQ(r.colourType, bpp == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA);
            EXPECT_EQ(r.bitDepth, 8);
            EXPECT_TRUE(r.trns.empty());
            Bytes bgr = r.rows;
            const int step = bpp / 8;
            // libpng gives R G B (A); swapping bytes 0 and 2 of each 3- or 4-byte pixel gives the
            // store's B G R (A).
            for (size_t i = 0; i + 2 < bgr.size(); i += step) std::swap(bgr[i], bgr[i + 2]);
            EXPECT_EQ(bgr, PixelBytes(img));
        }
        // And we read it back.
        Img back;
        EncodingOptions again;
        // The RGBA file is read at 32 and the others at 24, and every store must equal the one
        // written.
        again.pngBitsPerPixel = static_cast<BYTE>(bpp == 32 ? 32 : 24);
        ASSERT_EQ(ReadBytes<PNGDecoder>(back, file, &again), -1);
        EXPECT_EQ(PixelBytes(back), PixelBytes(img));
    }
}

TEST(PNGEncoder, Refusals)
{
    Img sixteen;
    FillImage(sixteen, 4, 4, 16);
    EncodingOptions options;
    VectorSink sink;
    // A 16-bit image is refused with 6.
    EXPECT_EQ(CodeOf([&] { PNGEncoder().Write(sixteen, sink, options); }), 6);

    // A palette round trip keeps its 3-entry tRNS.
    PngLayout s = Layout(5, 5, 8, PNG_COLOR_TYPE_PALETTE);
    for (auto& v : s.rows) v &= 3;
    s.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    s.trns = {0, 128, 255};
    Img img;
    EncodingOptions read;
    ASSERT_EQ(ReadBytes<PNGDecoder>(img, MakePng(s), &read), -1);
    // The decoder fills read.pngAlpha from the tRNS and it is passed straight to the encoder,
    // which must write the same three values.
    const PngRead back = ReadPng(WriteBytes<PNGEncoder>(img, read));
    EXPECT_EQ(back.trns, (Bytes{0, 128, 255}));

    // A sink failing midway: 6 at every point, and nothing leaks.
    Img big;
    FillImage(big, 64, 64, 24);
    const size_t size = WriteBytes<PNGEncoder>(big, options).size();
    // The limits run from none to one byte short of the full encoded size, and each failure point
    // must give 6.
    for (size_t limit : {size_t(0), size_t(8), size_t(40), size / 2, size - 1}) {
        SCOPED_TRACE("fails after " + std::to_string(limit));
        FailingSink failing(limit);
        EXPECT_EQ(CodeOf([&] { PNGEncoder().Write(big, failing, options); }), 6);
    }
}

TEST(PNGDecoder, BadInput)
{
    // A header claiming 100,000 x 100,000 pixels: refused before the store is made.
    {
        Img img;
        int code = -1;
        // The read must give 4, allocate under 1 MiB and leave img not OK.
        const size_t largest = LargestAllocationDuring([&] { code = ReadBytes<PNGDecoder>(img, PngHeaderOnly(100000, 100000)); });
        EXPECT_EQ(code, 4);
        EXPECT_LT(largest, size_t(1) << 20);
        EXPECT_FALSE(img.IsOK());
    }
    // A text chunk claiming 1.8 GB: passed over, never allocated.
    for (png_uint_32 length : {0x6F970066u, 0x7FFFFFFFu, 9000000u}) {
        Img img;
        int code = -1;
        const size_t largest = LargestAllocationDuring([&] { code = ReadBytes<PNGDecoder>(img, PngHeaderOnly(8, 6, length)); });
        EXPECT_EQ(code, 6) << length;
        EXPECT_LT(largest, size_t(1) << 20) << length;
    }
    // A header that the rows do not follow.
    {
        Img img;
        // A 50 x 50 header with no image data after it is refused with 6.
        EXPECT_EQ(ReadBytes<PNGDecoder>(img, PngHeaderOnly(50, 50)), 6);
    }

    PngLayout rgb = Layout(12, 9, 8, PNG_COLOR_TYPE_RGB_ALPHA);
    PngLayout palette = Layout(12, 9, 4, PNG_COLOR_TYPE_PALETTE);
    palette.palette.assign(16, png_color{1, 2, 3});
    palette.trns = {1, 2};
    PngLayout interlaced = Layout(12, 9, 16, PNG_COLOR_TYPE_GRAY);
    interlaced.interlace = true;
    // Three layouts: RGBA at 8 bits, a 4-bit palette with a 2-entry tRNS, and interlaced 16-bit
    // grey.
    for (const PngLayout* s : {&rgb, &palette, &interlaced}) {
        const Bytes file = MakePng(*s);
        // A damaged CRC of the header, then of the image data.
        for (size_t at : {size_t(29), file.size() - 17}) {
            Bytes damaged = file;
            damaged[at] ^= 0x40;
            Img img;
            EXPECT_EQ(ReadBytes<PNGDecoder>(img, damaged), 6) << "damaged at " << at;
        }
        // Cut at every offset: 6, with no large block.
        for (size_t cut = 0; cut < file.size(); ++cut) {
            SCOPED_TRACE("cut " + std::to_string(cut));
            Img img;
            int code = -1;
            const size_t largest =
                LargestAllocationDuring([&] { code = ReadBytes<PNGDecoder>(img, Bytes(file.begin(), file.begin() + long(cut))); });
            EXPECT_EQ(code, 6);
            EXPECT_LT(largest, size_t(1) << 20);
        }
    }
}

// --- The quick way and libpng read alike ---------------------------------------

namespace {

// What a read gives: the code, the image and the options' storage.
struct PngOutcome {
    int code = -1;
    int bpp = 0, width = 0, height = 0;
    Bytes pixels, palette;
    Bytes alpha;
    std::vector<COLORREF> transparent;
    // position is the number of bytes the source has consumed; a full read of a well-formed file
    // ends at file.size().
    unsigned position = 0;
    // Defaulted equality compares every field, so two reads match only if they agree on position
    // and option lists as well as pixels.
    bool operator==(const PngOutcome&) const = default;
};

// Runs either the full PNGDecoder::Read, or ReadWithLibpng alone with format preset to 1, into a
// fresh image and options at the asked depth.
PngOutcome ReadPngAs(bool libpngOnly, Bytes file, int bpp)
{
    PngOutcome o;
    Img img;
    EncodingOptions options;
    options.pngBitsPerPixel = static_cast<BYTE>(bpp);
    ImgMemoryDataSrc src(file.data(), static_cast<unsigned int>(file.size()));
    o.code = CodeOf([&] {
        if (libpngOnly) {
            options.format = 1;
            PNGDecoder::ReadWithLibpng(img, src, &options);
        } else {
            PNGDecoder().Read(img, src, &options);
        }
    });
    // On failure only the code is kept, and the other fields stay at their defaults.
    if (o.code != -1) return o;
    o.bpp = img.GetBitsPerPixel(), o.width = img.GetWidth(), o.height = img.GetHeight();
    o.pixels = PixelBytes(img);
    const auto* colours = reinterpret_cast<const unsigned char*>(img.GetPalette());
    // The palette is compared as raw RGBQUAD bytes, 4 per colour.
    if (img.GetNumOfColors() > 0) o.palette.assign(colours, colours + 4 * img.GetNumOfColors());
    o.alpha = options.pngAlpha, o.transparent = options.pngTransparent;
    o.position = src.GetPosition();
    return o;
}

bool TakenQuickly(Bytes file, int bpp)
{
    Img img;
    ImgMemoryDataSrc src(file.data(), static_cast<unsigned int>(file.size()));
    // True when PNGPlainReader::Read decodes the file itself; false when it declines.
    return PNGPlainReader::Read(img, src, bpp);
}

// A file of one IDAT holding the given filtered rows, compressed whole.
Bytes PngOfRaw(int width, int height, int colourType, const Bytes& raw)
{
    Bytes file = PngHeaderOnly(png_uint_32(width), png_uint_32(height));
    // Byte 25 is the header's colour type: after 8 signature bytes, the chunk's length and type,
    // and 9 bytes of width, height and bit depth.
    file[25] = BYTE(colourType);
    // The CRC covers the 17 bytes of chunk type and data from offset 12, and is rewritten
    // big-endian at 29 to 32.
    const uLong crc = crc32(0, file.data() + 12, 17);
    for (int i = 0; i < 4; ++i) file[29 + i] = BYTE(crc >> (24 - 8 * i));
    // raw must already hold each row's filter byte; it is compressed whole into one zlib stream.
    Bytes packed(compressBound(uLong(raw.size())));
    uLongf n = uLongf(packed.size());
    EXPECT_EQ(compress(packed.data(), &n, raw.data(), uLong(raw.size())), Z_OK);
    packed.resize(n);
    // The signature and header (33 bytes), then a bare end chunk; the one IDAT goes in before
    // IEND.
    Bytes head(file.begin(), file.begin() + 33);
    Bytes withData = PngWithChunk(Cat({head, Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}}), "IEND", "IDAT", packed);
    return withData;
}

}  // namespace

// For every colour type, filter choice and width, the quick path must take the file, give the same
// outcome as libpng alone, and consume the whole file.
TEST(PNGDecoder, QuickWayReadsAsLibpng)
{
    struct Kind {
        const char* what;
        int colourType, bpp;
    };
    const Kind kinds[] = {{"grey", PNG_COLOR_TYPE_GRAY, 24},      {"palette", PNG_COLOR_TYPE_PALETTE, 24},
                          {"RGB", PNG_COLOR_TYPE_RGB, 24},         {"RGB at 32", PNG_COLOR_TYPE_RGB, 32},
                          {"RGBA at 32", PNG_COLOR_TYPE_RGB_ALPHA, 32}};
    const struct {
        const char* what;
        int flags;
    } filters[] = {{"none", PNG_FILTER_NONE}, {"sub", PNG_FILTER_SUB},     {"up", PNG_FILTER_UP},
                   {"average", PNG_FILTER_AVG}, {"paeth", PNG_FILTER_PAETH}, {"any", PNG_ALL_FILTERS}};
    for (const Kind& k : kinds)
        for (const auto& f : filters)
            for (int width : {1, 2, 5, 33}) {
                SCOPED_TRACE(std::string(k.what) + ", " + f.what + ", width " + std::to_string(width));
                // The seed depends on width and filter, so each combination gets its own noise.
                PngLayout s = Layout(width, 7, 8, k.colourType, unsigned(width) * 31 + unsigned(f.flags));
                // Flat runs beside the noise, so that each filter meets equal and unequal neighbours.
                for (size_t i = 0; i < s.rows.size(); i += 5) s.rows[i] = 0x40;
                if (k.colourType == PNG_COLOR_TYPE_PALETTE)
                    for (int i = 0; i < 256; ++i) s.palette.push_back(png_color{BYTE(i), BYTE(i * 7), BYTE(255 - i)});
                s.filters = f.flags;
                const Bytes file = MakePng(s);
                EXPECT_TRUE(TakenQuickly(file, k.bpp));
                const PngOutcome quick = ReadPngAs(false, file, k.bpp);
                ASSERT_EQ(quick.code, -1);
                EXPECT_TRUE(quick == ReadPngAs(true, file, k.bpp));
                EXPECT_EQ(quick.position, file.size());
            }

    // Rows over several batches and IDAT chunks, every filter.
    for (const Kind& k : kinds) {
        SCOPED_TRACE(std::string(k.what) + ", 700 x 300");
        // Within each 291 bytes, the first 97 stay noise and the next 194 become i / 2000, giving
        // equal runs that span many rows.
        PngLayout s = Layout(700, 300, 8, k.colourType);
        for (size_t i = 0; i < s.rows.size(); ++i)
            if ((i / 97) % 3) s.rows[i] = BYTE(i / 2000);
        if (k.colourType == PNG_COLOR_TYPE_PALETTE) s.palette.assign(256, png_color{1, 2, 3});
        const Bytes file = MakePng(s);
        EXPECT_TRUE(TakenQuickly(file, k.bpp));
        const PngOutcome quick = ReadPngAs(false, file, k.bpp);
        ASSERT_EQ(quick.code, -1);
        EXPECT_TRUE(quick == ReadPngAs(true, file, k.bpp));
    }
}

TEST(PNGDecoder, QuickWayDeclinesWhatLibpngMustDecide)
{
    const Bytes rgb = MakePng(Layout(9, 6, 8, PNG_COLOR_TYPE_RGB));
    PngLayout trns = Layout(9, 6, 8, PNG_COLOR_TYPE_RGB);
    trns.trnsColour = true;
    PngLayout interlaced = Layout(9, 6, 8, PNG_COLOR_TYPE_RGB);
    interlaced.interlace = true;
    // Each row is 9 pixels of 3 bytes plus its filter byte. Filter bytes y % 5 use types 0 to 4
    // across the six rows.
    const int rowBytes = 9 * 3 + 1;
    Bytes raw(size_t(rowBytes) * 6, 7);
    for (int y = 0; y < 6; ++y) raw[size_t(y) * rowBytes] = BYTE(y % 5);
    Bytes badFilter = raw;
    // Filter 5 on row 3 is outside the types 0 to 4.
    badFilter[size_t(rowBytes) * 3] = 5;
    Bytes longer = raw;
    longer.push_back(0);
    const Bytes shorter(raw.begin(), raw.end() - 1);
    Bytes damagedText = PngWithChunk(rgb, "IDAT", "tEXt", {'k', 0, 'v'});
    damagedText[33 + 8 + 3] ^= 1;  // the CRC of the text chunk
    Bytes damagedData = rgb;
    damagedData[damagedData.size() - 13] ^= 1;  // the CRC of the image data
    // An extra IDAT holding a short stream of its own, after the chunk whose stream has already
    // ended.
    Bytes twoStreams = PngWithChunk(PngOfRaw(9, 6, PNG_COLOR_TYPE_RGB, raw), "IEND", "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});

    const struct {
        const char* what;
        Bytes file;
        int bpp;
        bool quick;
    } cases[] = {
        {"text and facts before and after the rows",
         PngWithChunk(PngWithChunk(PngWithChunk(rgb, "IDAT", "tEXt", {'k', 0, 'v'}), "IDAT", "gAMA", {0, 0, 0xB1, 0x8F}), "IEND",
                      "tIME", {7, 0xE0, 1, 2, 3, 4, 5}),
         24, true},
        {"a damaged text chunk (libpng warns only)", damagedText, 24, true},
        {"rows given exactly", PngOfRaw(9, 6, PNG_COLOR_TYPE_RGB, raw), 24, true},
        {"RGB at 32", rgb, 32, true},
        {"a tRNS colour", MakePng(trns), 24, false},
        {"interlaced", MakePng(interlaced), 24, false},
        {"16-bit samples", MakePng(Layout(9, 6, 16, PNG_COLOR_TYPE_RGB)), 24, false},
        {"grey and alpha", MakePng(Layout(9, 6, 8, PNG_COLOR_TYPE_GRAY_ALPHA)), 24, false},
        {"RGBA at 24", MakePng(Layout(9, 6, 8, PNG_COLOR_TYPE_RGB_ALPHA)), 24, false},
        {"a palette in an RGB file", PngWithChunk(rgb, "IDAT", "PLTE", {1, 2, 3}), 24, false},
        {"an unknown ancillary chunk", PngWithChunk(rgb, "IDAT", "vpAg", {1, 2, 3, 4}), 24, false},
        {"an unknown critical chunk", PngWithChunk(rgb, "IDAT", "CRIT", {1}), 24, false},
        {"a chunk type that is no name", PngWithChunk(rgb, "IDAT", "t3Xt", {1}), 24, false},
        {"a damaged image data CRC", damagedData, 24, false},
        {"an unknown filter", PngOfRaw(9, 6, PNG_COLOR_TYPE_RGB, badFilter), 24, false},
        {"a byte of rows too many", PngOfRaw(9, 6, PNG_COLOR_TYPE_RGB, longer), 24, false},
        {"a byte of rows too few", PngOfRaw(9, 6, PNG_COLOR_TYPE_RGB, shorter), 24, false},
        {"image data after the stream's end", twoStreams, 24, false},
        {"no end chunk", Bytes(rgb.begin(), rgb.end() - 12), 24, false},
        {"an end chunk with data", Cat({Bytes(rgb.begin(), rgb.end() - 12), Bytes{0, 0, 0, 1, 'I', 'E', 'N', 'D', 0, 0x7E, 0x0C, 0x0B, 0x46}}), 24,
         false},
    };
    // quick says whether the fast path must take the file. In every case the full read and libpng
    // alone must agree, code included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TakenQuickly(c.file, c.bpp), c.quick);
        const PngOutcome outcome = ReadPngAs(false, c.file, c.bpp);
        EXPECT_TRUE(outcome == ReadPngAs(true, c.file, c.bpp)) << "code " << outcome.code;
    }
}

TEST(PNGDecoder, QuickWayPassesOverWhatLibpngOnlyWarnsOf)
{
    // Each harmless chunk, well formed and damaged, before the palette, before
    // the rows, after them and twice: libpng keeps it or warns, the pixels stay.
    const struct {
        const char* type;
        Bytes good, bad;
    } chunks[] = {
        {"gAMA", {0, 0, 0xB1, 0x8F}, {0, 0, 0}},
        {"cHRM", Bytes(32, 1), Bytes(32, 0xFF)},
        {"sRGB", {0}, {9}},
        {"pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1}, {1, 2}},
        {"tIME", {7, 0xE0, 1, 2, 3, 4, 5}, {0, 0, 13, 40, 99, 99, 99}},
        {"sBIT", {8, 8, 8, 8}, {0, 9, 0, 9, 0}},
        {"oFFs", {0, 0, 0, 1, 0, 0, 0, 2, 0}, {1}},
        {"bKGD", {0, 1, 0, 2, 0, 3}, {0xFF}},
        {"tEXt", {'k', 0, 'v'}, {0, 0, 0}},
        {"zTXt", {'k', 0, 0, 0x78}, {'k'}},
        {"iTXt", {'k', 0, 0, 0, 0, 0, 'v'}, {'k', 0, 1, 7}},
        {"iCCP", {'p', 0, 0, 1, 2}, {'p'}},
        {"sPLT", {'s', 0, 8, 1, 2, 3, 4, 0, 0}, {'s', 0, 3}},
        {"pCAL", {'c', 0, 0}, {}},
        {"sCAL", {1, '1', 0, '1'}, {7}},
        {"eXIf", {'M', 'M', 0, 42}, {'X'}},
        {"hIST", {0, 1}, {0}},
    };
    struct Kind {
        const char* what;
        int colourType, bpp;
    };
    const Kind kinds[] = {{"grey", PNG_COLOR_TYPE_GRAY, 24}, {"palette", PNG_COLOR_TYPE_PALETTE, 24},
                          {"RGB", PNG_COLOR_TYPE_RGB, 32}, {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 32}};
    for (const Kind& k : kinds) {
        PngLayout s = Layout(6, 5, 8, k.colourType);
        if (k.colourType == PNG_COLOR_TYPE_PALETTE)
            for (int i = 0; i < 256; ++i) s.palette.push_back(png_color{BYTE(i), 0, BYTE(i / 2)});
        const Bytes plain = MakePng(s);
        for (const auto& c : chunks)
            for (const Bytes* data : {&c.good, &c.bad})
                for (const char* where : {"first", "IDAT", "IEND", "twice"}) {
                    SCOPED_TRACE(std::string(k.what) + ", " + c.type + (data == &c.good ? " well formed" : " damaged") + " before " + where);
                    // First: just after the header, before the palette where there is one.
                    const bool first = std::string(where) == "first";
                    // where picks the chunk the new one goes before. "first" uses PLTE if there is
                    // a palette and IDAT otherwise, "twice" uses IDAT, and the others use the
                    // named chunk. "twice" then adds a second copy before IDAT.
                    const char* before = first ? (s.palette.empty() ? "IDAT" : "PLTE") : std::string(where) == "twice" ? "IDAT" : where;
                    Bytes file = PngWithChunk(plain, before, c.type, *data);
                    if (std::string(where) == "twice") file = PngWithChunk(file, "IDAT", c.type, *data);
                    const PngOutcome quick = ReadPngAs(false, file, k.bpp);
                    // Whatever the chunk and wherever it goes, the read must succeed, match libpng
                    // alone, and be taken quickly.
                    EXPECT_EQ(quick.code, -1);
                    EXPECT_TRUE(quick == ReadPngAs(true, file, k.bpp));
                    EXPECT_TRUE(TakenQuickly(file, k.bpp));
                }
    }
}

namespace {

// The file with one byte of zlib's Adler-32 changed (the last byte of the
// last image data chunk) and that chunk's CRC made right again.
Bytes WithWrongAdler(Bytes file)
{
    // Chunks start at 8 and each takes length + 12 bytes (length, type, data, CRC); the loop keeps
    // the start of the last IDAT.
    size_t at = 8, last = 0;
    const auto lengthAt = [&](size_t p) {
        return size_t(file[p]) << 24 | size_t(file[p + 1]) << 16 | size_t(file[p + 2]) << 8 | file[p + 3];
    };
    for (; at + 12 <= file.size(); at += lengthAt(at) + 12)
        if (std::memcmp(file.data() + at + 4, "IDAT", 4) == 0) last = at;
    EXPECT_NE(last, 0u);
    const size_t length = lengthAt(last);
    // The chunk's last data byte is flipped, and the CRC over type and data is recomputed and
    // written big-endian after the data. The chunk stays valid and only zlib sees the change.
    file[last + 8 + length - 1] ^= 0x01;
    const uLong crc = crc32(0, file.data() + last + 4, uInt(length + 4));
    for (int i = 0; i < 4; ++i) file[last + 8 + length + size_t(i)] = BYTE(crc >> (24 - 8 * i));
    return file;
}

// The image data of file, its chunks joined.
Bytes ImageDataOf(const Bytes& file)
{
    Bytes data;
    // The same chunk walk as in WithWrongAdler, joining the data of every IDAT in order.
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 | file[at + 3];
        if (std::memcmp(file.data() + at + 4, "IDAT", 4) == 0)
            data.insert(data.end(), file.begin() + long(at + 8), file.begin() + long(at + 8 + length));
        at += length + 12;
    }
    return data;
}

// zlib's answer to the image data of file, its chunks joined: Z_STREAM_END
// when whole.
int InflateImageData(const Bytes& file)
{
    Bytes data = ImageDataOf(file);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return Z_STREAM_ERROR;
    Bytes out(1 << 16);
    z.next_in = data.data();
    z.avail_in = uInt(data.size());
    int ret = Z_OK;
    // Output goes to a reused 64 KiB buffer and is discarded. The loop runs while inflate returns
    // Z_OK and ends on Z_STREAM_END for a whole stream, Z_DATA_ERROR for a bad check, or another
    // code such as Z_BUF_ERROR when input runs out.
    while (ret == Z_OK) {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        ret = inflate(&z, Z_NO_FLUSH);
    }
    inflateEnd(&z);
    return ret;
}

}  // namespace

// Image data whose chunk CRCs are right but whose zlib stream fails its own
// Adler-32 is wrong data: refused as unreadable (6) both ways. Bare libpng
// refuses it where zlib meets the check while the rows are read, and only
// warns where the check comes after the last row (in a chunk of its own, or
// after the last pass of an interlaced image); zlib refuses it either way.
TEST(PNGDecoder, AWrongAdler32IsRefused)
{
    PngLayout interlaced = Layout(12, 9, 8, PNG_COLOR_TYPE_RGB);
    interlaced.interlace = true;
    const int rowBytes = 9 * 3 + 1;
    Bytes raw(size_t(rowBytes) * 6, 7);
    for (int y = 0; y < 6; ++y) raw[size_t(y) * rowBytes] = BYTE(y % 5);
    const Bytes rgb = PngOfRaw(9, 6, PNG_COLOR_TYPE_RGB, raw);
    // The stream's check in an image data chunk of its own.
    const Bytes split = [&] {
        Bytes file = rgb;
        // This is the length of the single IDAT at 33, whose data starts at 41. The data without
        // its last 4 bytes becomes one IDAT, and those 4 bytes (the Adler-32 ending a zlib stream)
        // become a second.
        const size_t length = size_t(file[33]) << 24 | size_t(file[34]) << 16 | size_t(file[35]) << 8 | file[36];
        const Bytes data(file.begin() + 41, file.begin() + 41 + long(length));
        Bytes head(file.begin(), file.begin() + 33);
        const Bytes end(file.begin() + 33 + 12 + long(length), file.end());
        Bytes out = PngWithChunk(Cat({head, end}), "IEND", "IDAT", Bytes(data.begin(), data.end() - 4));
        return PngWithChunk(out, "IEND", "IDAT", Bytes(data.end() - 4, data.end()));
    }();
    const struct {
        const char* what;
        Bytes file;
        int bpp;
    } cases[] = {
        {"RGB", rgb, 24},
        {"RGB at 32", rgb, 32},
        {"the check in a chunk of its own", split, 24},
        {"grey", MakePng(Layout(7, 5, 8, PNG_COLOR_TYPE_GRAY)), 24},
        {"RGBA", MakePng(Layout(7, 5, 8, PNG_COLOR_TYPE_RGB_ALPHA)), 32},
        {"16-bit grey", MakePng(Layout(7, 5, 16, PNG_COLOR_TYPE_GRAY)), 24},
        {"interlaced", MakePng(interlaced), 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole, it reads; libpng is the oracle of both.
        ASSERT_TRUE(ReadPng(c.file).ok);
        ASSERT_EQ(ReadPngAs(false, c.file, c.bpp).code, -1);
        const Bytes wrong = WithWrongAdler(c.file);
        EXPECT_EQ(InflateImageData(wrong), Z_DATA_ERROR);
        ASSERT_EQ(InflateImageData(c.file), Z_STREAM_END);
        // With the wrong check, zlib gives Z_DATA_ERROR, the quick path declines, and both ways
        // give 6.
        EXPECT_FALSE(TakenQuickly(wrong, c.bpp));
        EXPECT_EQ(ReadPngAs(false, wrong, c.bpp).code, 6);
        EXPECT_EQ(ReadPngAs(true, wrong, c.bpp).code, 6);
    }
}

namespace {

// The file with its image data chunks replaced by one chunk for each piece
// (their CRCs right).
Bytes WithImageData(const Bytes& file, const std::vector<Bytes>& pieces)
{
    // Keeps the signature and every non-IDAT chunk in order, then adds each piece as an IDAT
    // before IEND, so an empty piece becomes a zero-length chunk.
    Bytes out(file.begin(), file.begin() + 8);
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 | file[at + 3];
        if (std::memcmp(file.data() + at + 4, "IDAT", 4) != 0)
            out.insert(out.end(), file.begin() + long(at), file.begin() + long(at + length + 12));
        at += length + 12;
    }
    for (const Bytes& piece : pieces) out = PngWithChunk(out, "IEND", "IDAT", piece);
    return out;
}

// The filtered rows of a file's image data, stored again without
// compression: a byte changed there changes a pixel and leaves the stream
// well formed but for its Adler-32.
Bytes StoredImageData(const Bytes& file)
{
    const Bytes packed = ImageDataOf(file);
    // The filtered rows must fit in 64 KiB for uncompress. compress2 at level 0 stores them
    // uncompressed after the zlib and block headers.
    Bytes raw(1 << 16);
    uLongf n = uLongf(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &n, packed.data(), uLong(packed.size())), Z_OK);
    raw.resize(n);
    Bytes stored(compressBound(uLong(raw.size())));
    n = uLongf(stored.size());
    EXPECT_EQ(compress2(stored.data(), &n, raw.data(), uLong(raw.size()), 0), Z_OK);
    stored.resize(n);
    return stored;
}

}  // namespace

// A wrong Adler-32 in every layout of the stream's last bytes over image
// data chunks: the last compressed byte and each byte of the check alone or
// with its neighbours, with or without an empty chunk after them; the check
// changed, or a pixel changed under a right check of the old pixels (the
// chunks' CRCs right). Bare libpng decodes some of these without a warning
// (the check's bytes past the last compressed byte); refused as unreadable
// (6) both ways, whole files read.
TEST(PNGDecoder, AWrongAdler32IsRefusedInEveryChunkLayout)
{
    PngLayout interlaced = Layout(12, 9, 8, PNG_COLOR_TYPE_RGB);
    interlaced.interlace = true;
    const struct {
        const char* what;
        Bytes file;
        int bpp;
    } images[] = {
        {"RGB", MakePng(Layout(9, 6, 8, PNG_COLOR_TYPE_RGB)), 24},
        {"16-bit grey", MakePng(Layout(7, 5, 16, PNG_COLOR_TYPE_GRAY)), 24},
        {"interlaced", MakePng(interlaced), 24},
    };
    // bareLibpngRead counts damaged files that bare libpng reads without error; layouts counts
    // every layout tried, for the message at the end.
    unsigned bareLibpngRead = 0, layouts = 0;
    for (const auto& image : images) {
        for (const bool stored : {false, true}) {
            const Bytes data = stored ? StoredImageData(image.file) : ImageDataOf(image.file);
            ASSERT_GT(data.size(), 16u);
            // The last five bytes: the last compressed byte and the check.
            const size_t tail = data.size() - 5;
            // For example, cuts 5 (bits 0 and 2) gives the pieces [rest, last compressed byte],
            // [c0, c1] and [c2, c3]; cuts 0 keeps all five bytes in the first piece.
            for (unsigned cuts = 0; cuts < 16; ++cuts)
                for (const bool emptyAfter : {false, true}) {
                    // Bit k of cuts: a chunk ends after byte k of the five.
                    std::vector<Bytes> pieces{Bytes(data.begin(), data.begin() + long(tail))};
                    for (size_t k = 0; k < 5; ++k) {
                        pieces.back().push_back(data[tail + k]);
                        if (k < 4 && (cuts >> k & 1)) pieces.emplace_back();
                    }
                    if (emptyAfter) pieces.emplace_back();
                    const std::string layout = std::string(image.what) + (stored ? ", stored" : ", compressed") +
                                               ", cuts " + std::to_string(cuts) + (emptyAfter ? ", an empty chunk after" : "");
                    ++layouts;
                    const Bytes whole = WithImageData(image.file, pieces);
                    SCOPED_TRACE(layout);
                    ASSERT_TRUE(ReadPng(whole).ok);
                    const PngOutcome read = ReadPngAs(false, whole, image.bpp);
                    ASSERT_EQ(read.code, -1);
                    EXPECT_TRUE(read == ReadPngAs(true, whole, image.bpp));
                    // The check changed (a byte of it by turns), or a pixel.
                    std::vector<Bytes> wrongCheck = pieces, wrongPixel = pieces;
                    // byte is cuts % 4, and left is that byte's distance from the stream's end.
                    // The walk skips empty pieces and subtracts whole pieces until left fits. With
                    // cuts 5, byte 1 has left 3: it passes [c2, c3] (left 1) and flips index 1 of
                    // [c0, c1], which is c1.
                    size_t byte = cuts % 4, piece = wrongCheck.size() - 1;
                    // The check's byte, counted from the stream's end.
                    for (size_t left = 4 - byte;;) {
                        while (wrongCheck[piece].empty()) --piece;
                        if (left <= wrongCheck[piece].size()) {
                            wrongCheck[piece][wrongCheck[piece].size() - left] ^= 0x10;
                            break;
                        }
                        left -= wrongCheck[piece].size();
                        --piece;
                    }
                    std::vector<std::pair<std::string, Bytes>> damaged = {
                        {"check byte " + std::to_string(byte), WithImageData(image.file, wrongCheck)}};
                    if (stored) {
                        // After the zlib header and the block's: the second byte of the first row.
                        wrongPixel[0][2 + 5 + 2] ^= 0x01;
                        damaged.emplace_back("a pixel", WithImageData(image.file, wrongPixel));
                    }
                    // Each damaged file must fail zlib's check, and both our read and libpng alone
                    // must give 6, whatever bare libpng does with it.
                    for (const auto& [how, file] : damaged) {
                        SCOPED_TRACE(how);
                        EXPECT_EQ(InflateImageData(file), Z_DATA_ERROR);
                        if (ReadPng(file).ok) ++bareLibpngRead;
                        EXPECT_EQ(ReadPngAs(false, file, image.bpp).code, 6);
                        EXPECT_EQ(ReadPngAs(true, file, image.bpp).code, 6);
                    }
                }
        }
    }
    // The layouts bare libpng takes are among them.
    EXPECT_GT(bareLibpngRead, 0u) << "of " << layouts << " layouts";
}
