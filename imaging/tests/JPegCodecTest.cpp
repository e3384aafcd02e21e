/*
 * Tests JPegDecoder and JPegEncoder against libjpeg-turbo used directly through the
 * JpegTestSupport helpers. Picture builds repeatable RGB pixels for a seed, and StoreBytes
 * reorders them into the blue-green-red store layout that ImageOf copies into an Img. Decoder
 * tests require the same pixels as the bare library, and also feed truncated, garbage and
 * oversized input while bounding allocations. Encoder tests require files byte-identical to the
 * bare library's for each compression setting, and check the codes for refused depths and failing
 * sinks.
 */
#include <gtest/gtest.h>

#include <string>

#include "AllocationWatch.h"
#include "CodecTestSupport.h"
#include "JpegTestSupport.h"

namespace {

// A picture with gradients and some noise, red, green, blue per pixel.
Bytes Picture(int width, int height, unsigned seed = 3)
{
    Bytes rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A linear congruential step, so the noise is the same for a given seed on every run.
            seed = seed * 1103515245u + 12345u;
            unsigned char* p = rgb.data() + (size_t(y) * width + x) * 3;
            p[0] = BYTE(x * 255 / width);
            p[1] = BYTE(y * 255 / height);
            // Blue is the state's top 6 bits (0 to 63) plus a diagonal ramp, and the sum wraps
            // into a byte.
            p[2] = BYTE((seed >> 24) & 0x3F) + BYTE((x + y) * 2);
        }
    return rgb;
}

// The store bytes of RGB pixels: blue, green, red (and 255).
Bytes StoreBytes(const Bytes& rgb, int bpp)
{
    Bytes out;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        out.insert(out.end(), {rgb[i + 2], rgb[i + 1], rgb[i]});
        // A 32-bit store gets 0xFF as its fourth byte. Rows carry no padding, so only padding-free
        // widths compare directly.
        if (bpp == 32) out.push_back(0xFF);
    }
    return out;
}

// An image of the depth holding RGB pixels.
void ImageOf(Img& img, const Bytes& rgb, int width, int height, int bpp)
{
    img.Create(width, height, bpp);
    const Bytes store = StoreBytes(rgb, bpp);
    // An unpadded row of width x bytes per pixel is copied into the start of each store row.
    const size_t row = size_t(width) * (bpp / 8);
    for (int y = 0; y < height; ++y) {
        // A fresh iterator per row, placed with SetY, addresses row y directly.
        ImgIterator it(img);
        it.SetY(y);
        std::memcpy(it.GetRow(), store.data() + row * y, row);
        // The varying junk in the fourth byte means any use of it by the encoder would change the
        // output compared below.
        if (bpp == 32)  // the fourth byte plays no part
            for (int x = 0; x < width; ++x) it.GetRow()[x * 4 + 3] = BYTE(x * 7 + y);
    }
}

}  // namespace

TEST(JPegDecoder, ReadsTheBareLibrarysPixels)
{
    struct Case {
        const char* what;
        int width, height, components, quality;
        int wanted, bpp;  // jpegBitsPerPixel asked, depth made
    };
    // Asking for 8 bits from a colour file still makes a 24-bit image, and the options report 24.
    // The grey file is expanded to a colour depth.
    const Case cases[] = {
        {"colour at 24", 37, 21, 3, 90, 24, 24},  {"colour at 32", 37, 21, 3, 90, 32, 32},
        {"colour asked at 8", 16, 16, 3, 75, 8, 24}, {"grey at 24", 19, 11, 1, 90, 24, 24},
        {"one pixel", 1, 1, 3, 100, 24, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes pixels = Picture(c.width, c.height);
        // For the grey case, only the first width x height bytes are kept, one grey sample per
        // pixel.
        if (c.components == 1) pixels.resize(size_t(c.width) * c.height);
        const Bytes file = BareJpeg(pixels, c.width, c.height, c.quality, c.components);
        ASSERT_FALSE(file.empty());
        Bytes rgb;
        ASSERT_TRUE(BareJpegPixels(file, &rgb));
        Img img;
        EncodingOptions options;
        options.jpegBitsPerPixel = BYTE(c.wanted);
        options.jpegCompression = 40;
        // -1 is what every successful read here returns. The read also resets jpegCompression from
        // 40 to 0 and reports the depth it made.
        ASSERT_EQ(ReadBytes<JPegDecoder>(img, file, &options), -1);
        EXPECT_EQ(options.format, 2);
        EXPECT_EQ(options.jpegCompression, 0);
        EXPECT_EQ(options.jpegBitsPerPixel, c.bpp);
        EXPECT_EQ(img.GetBitsPerPixel(), c.bpp);
        EXPECT_EQ(img.GetWidth(), c.width);
        EXPECT_EQ(img.GetHeight(), c.height);
        // The store must hold exactly the bare library's decoded pixels, reordered into store
        // bytes.
        EXPECT_EQ(PixelBytes(img), StoreBytes(rgb, c.bpp));
        Img plain;
        // Without options, the decoder makes a 24-bit image.
        ASSERT_EQ(ReadBytes<JPegDecoder>(plain, file), -1);
        EXPECT_EQ(plain.GetBitsPerPixel(), 24);
    }
}

TEST(JPegDecoder, ShortAndBadInput)
{
    const Bytes file = BareJpeg(Picture(40, 40), 40, 40, 90);
    // Cut in the image data: still the full size.
    size_t scan = 0;
    // Finds the first FF DA start-of-scan marker, so the cuts fall inside the compressed image
    // data.
    for (size_t i = 0; i + 1 < file.size() && !scan; ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) scan = i;
    ASSERT_GT(scan, 0u);
    // The cuts are 20 bytes into the scan, midway through it, and one or two bytes short of the
    // end.
    for (size_t cut : {scan + 20, (scan + file.size()) / 2, file.size() - 2, file.size() - 1}) {
        SCOPED_TRACE("cut " + std::to_string(cut));
        Img img;
        // A file cut in its image data still reads successfully at the full 40 x 40 size.
        EXPECT_EQ(ReadBytes<JPegDecoder>(img, Bytes(file.begin(), file.begin() + long(cut))), -1);
        EXPECT_EQ(img.GetWidth(), 40);
        EXPECT_EQ(img.GetHeight(), 40);
    }
    // Empty, and not a JPEG.
    Img img;
    // Empty input and 100 bytes of 0x42 both give code 6.
    EXPECT_EQ(ReadBytes<JPegDecoder>(img, Bytes()), 6);
    EXPECT_EQ(ReadBytes<JPegDecoder>(img, Bytes(100, 0x42)), 6);

    // Cut at every offset: a clean answer, no large block.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        SCOPED_TRACE("cut " + std::to_string(cut));
        Img part;
        int code = 0;
        const size_t largest =
            LargestAllocationDuring([&] { code = ReadBytes<JPegDecoder>(part, Bytes(file.begin(), file.begin() + long(cut))); });
        EXPECT_TRUE(code == -1 || code == 6) << code;
        EXPECT_LT(largest, size_t(1) << 20);
        if (code == -1) {
            EXPECT_EQ(part.GetWidth(), 40);
        }
    }

    // A frame header claiming 65,000 x 65,000 pixels: refused before any large block.
    Bytes huge = file;
    // In the first FF C0 frame header, bytes i+5..i+6 are the height and i+7..i+8 the width,
    // big-endian; 0xFDE8 makes each 65,000.
    for (size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 0xFD, huge[i + 6] = 0xE8, huge[i + 7] = 0xFD, huge[i + 8] = 0xE8;
            break;
        }
    int code = -1;
    const size_t largest = LargestAllocationDuring([&] { code = ReadBytes<JPegDecoder>(img, huge); });
    // The oversized header is refused with code 4 before any allocation of 1 MiB or more.
    EXPECT_EQ(code, 4);
    EXPECT_LT(largest, size_t(1) << 20);
}

TEST(JPegEncoder, WritesAsTheBareLibrary)
{
    const int width = 45, height = 29;
    const Bytes rgb = Picture(width, height, 11);
    struct Case {
        const char* what;
        int bpp;
        BYTE compression, after;
        int quality;
    };
    // Quality is 100 minus the compression, so 25 gives 75 and 0 gives 100. A value above 100,
    // such as 150, is treated as 10, and the options are rewritten to that value.
    const Case cases[] = {
        {"24 at 10", 24, 10, 10, 90}, {"32 at 10", 32, 10, 10, 90}, {"150 is 10", 24, 150, 10, 90},
        {"0 is 100", 24, 0, 0, 100},  {"100 is 0", 24, 100, 100, 0}, {"25", 32, 25, 25, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Img img;
        ImageOf(img, rgb, width, height, c.bpp);
        EncodingOptions options;
        options.jpegCompression = c.compression;
        const Bytes ours = WriteBytes<JPegEncoder>(img, options);
        EXPECT_EQ(options.jpegCompression, c.after);
        EXPECT_EQ(options.format, 2);
        // The file must match the bare library byte for byte at that quality, for both 24 and 32
        // bits.
        EXPECT_TRUE(ours == BareJpeg(rgb, width, height, c.quality)) << "our file differs from the bare library's";
    }
}

TEST(JPegEncoder, Refusals)
{
    // Depths 1, 4, 8 and 16 are refused with code 6.
    for (int bpp : {1, 4, 8, 16}) {
        SCOPED_TRACE(bpp);
        Img img;
        FillImage(img, 4, 4, bpp);
        EncodingOptions options;
        VectorSink sink;
        EXPECT_EQ(CodeOf([&] { JPegEncoder().Write(img, sink, options); }), 6);
    }
    Img img;
    ImageOf(img, Picture(200, 150), 200, 150, 24);
    EncodingOptions options;
    const size_t size = WriteBytes<JPegEncoder>(img, options).size();
    // The file must exceed 4096 bytes, so each limit below, from 0 up to one byte short of the
    // file, fails mid-write and gives code 7.
    ASSERT_GT(size, size_t(4096));
    for (size_t limit : {size_t(0), size_t(4095), size_t(4096), size - 1}) {
        SCOPED_TRACE("fails after " + std::to_string(limit));
        FailingSink failing(limit);
        EXPECT_EQ(CodeOf([&] { JPegEncoder().Write(img, failing, options); }), 7);
    }
}
