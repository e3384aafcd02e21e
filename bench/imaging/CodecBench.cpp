// Decoding from memory with Rasterly's codecs, a 1600 x 1200 picture made by
// our writers, against the reader a user would pick for the format:
//   BMP 24 bits, PNG RGB, JPEG quality 90   stb_image (stbi_load_from_memory)
//   BMP RLE8 (stb_image lacks it), PCX 8    ImageMagick's MagickCore (BlobToImage,
//   and 24 bits                             then the pixels as 8-bit RGB; one thread)
//   GIF                                     giflib's DGifSlurp
// Before timing, each reference's pixels are compared with ours. Ours and the
// reference are timed in turns over rounds (the side that goes first
// alternates); goal: within 1.0x.
#include <gif_lib.h>
#include <magick/MagickCore.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "EncodingOptions.h"
#include "Img.h"
#include "ImgCodecs.h"
#include "ImgData.h"
#include "ImgIterator.h"

namespace {
constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// A growing sink for the writers.
class VectorSink : public ImgDataSink {
public:
    std::vector<unsigned char> bytes;
    void Flush() override {}
    void Write(const void* buffer, unsigned int count) override
    {
        if (_at + count > bytes.size()) bytes.resize(_at + count);
        std::memcpy(bytes.data() + _at, buffer, count);
        _at += count;
    }
    unsigned int GetPosition() override { return _at; }
    unsigned int Seek(unsigned int offset, unsigned int) override { return _at = offset; }

private:
    unsigned int _at = 0;
};

// A picture as a drawing or a scanned page has it: flat areas of 24 pixels,
// a few colours, some noise.
std::unique_ptr<Img> MakePicture(int bpp)
{
    auto img = std::make_unique<Img>(kWidth, kHeight, bpp, false);
    for (int i = 0; i < img->GetNumOfColors(); ++i)
        img->SetPaletteEntry(static_cast<unsigned char>(i), RGB(BYTE(i), BYTE(255 - i), BYTE(i * 3)));
    std::uint32_t seed = 99;
    const int bytes = bpp / 8;
    ImgIterator it(*img);
    int y = 0;
    do {
        unsigned char* row = it.GetRow();
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const bool noise = (seed >> 24) < 8;
            for (int b = 0; b < bytes; ++b)
                row[x * bytes + b] = static_cast<unsigned char>(noise ? seed >> (8 * b) : (x / 24) * 5 + (y / 24) * 11 + b * 40);
        }
        ++y;
    } while (it.NextRow());
    return img;
}

template <class Encoder>
std::vector<unsigned char> Encode(Img& img, EncodingOptions options)
{
    VectorSink sink;
    Encoder().Write(img, sink, options);
    return sink.bytes;
}

struct Sample {
    std::unique_ptr<Img> picture;
    std::vector<unsigned char> file;
};

enum Case { kBmp24, kBmpRle8, kPcx8, kPcx24, kGif, kPng, kJpeg, kCases };

// The coded picture of each case.
Sample& SampleOf(int which)
{
    static Sample samples[kCases];
    Sample& s = samples[which];
    if (s.picture) return s;
    EncodingOptions options;
    const int bpp = which == kBmpRle8 || which == kPcx8 || which == kGif ? 8 : 24;
    s.picture = MakePicture(bpp);
    switch (which) {
    case kBmp24: s.file = Encode<BmpEncoder>(*s.picture, options); break;
    case kBmpRle8: options.bmpCompression = 1, s.file = Encode<BmpEncoder>(*s.picture, options); break;
    case kPcx8:
    case kPcx24: s.file = Encode<PCXEncoder>(*s.picture, options); break;
    case kGif: s.file = Encode<GIFEncoder>(*s.picture, options); break;
    case kPng: s.file = Encode<PNGEncoder>(*s.picture, options); break;
    default: options.jpegCompression = 10, s.file = Encode<JPegEncoder>(*s.picture, options); break;
    }
    return s;
}

void Decode(int which, Img& img, std::vector<unsigned char>& file)
{
    ImgMemoryDataSrc src(file.data(), static_cast<unsigned int>(file.size()));
    switch (which) {
    case kBmp24:
    case kBmpRle8: BmpDecoder().Read(img, src, nullptr); break;
    case kPcx8:
    case kPcx24: PCXDecoder().Read(img, src, nullptr); break;
    case kGif: GIFDecoder().Read(img, src, nullptr); break;
    case kPng: PNGDecoder().Read(img, src, nullptr); break;
    default: JPegDecoder().Read(img, src, nullptr); break;
    }
}

// The picture as red, green, blue per pixel, rows in the order the image keeps them.
std::vector<unsigned char> RgbOf(Img& img)
{
    std::vector<unsigned char> out;
    out.reserve(size_t(kWidth) * kHeight * 3);
    const RGBQUAD* palette = img.GetPalette();
    const int bpp = img.GetBitsPerPixel();
    ImgIterator it(img);
    do {
        const unsigned char* row = it.GetRow();
        for (int x = 0; x < img.GetWidth(); ++x) {
            if (bpp == 8) {
                const RGBQUAD& q = palette[row[x]];
                out.insert(out.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
            } else {
                const unsigned char* p = row + x * (bpp / 8);
                out.insert(out.end(), {p[2], p[1], p[0]});
            }
        }
    } while (it.NextRow());
    return out;
}

// True when rgb holds the rows of ours top-down or bottom-up.
bool SameRows(const std::vector<unsigned char>& ours, const std::vector<unsigned char>& rgb)
{
    if (ours.size() != rgb.size()) return false;
    if (ours == rgb) return true;
    const size_t row = size_t(kWidth) * 3;
    for (int y = 0; y < kHeight; ++y)
        if (std::memcmp(ours.data() + row * y, rgb.data() + row * (kHeight - 1 - y), row) != 0) return false;
    return true;
}

// True when the two JPEG decodes (different inverse transforms) are the same
// picture: every sample within 16, on average within 2, rows in either order.
bool NearRows(const std::vector<unsigned char>& ours, const std::vector<unsigned char>& rgb)
{
    if (ours.size() != rgb.size()) return false;
    const size_t row = size_t(kWidth) * 3;
    for (const bool flipped : {false, true}) {
        double sum = 0;
        int most = 0;
        for (int y = 0; y < kHeight; ++y) {
            const unsigned char* a = ours.data() + row * y;
            const unsigned char* b = rgb.data() + row * (flipped ? kHeight - 1 - y : y);
            for (size_t i = 0; i < row; ++i) {
                const int d = std::abs(int(a[i]) - int(b[i]));
                sum += d;
                most = std::max(most, d);
            }
        }
        if (most <= 16 && sum / double(ours.size()) <= 2) return true;
    }
    return false;
}

// stb_image's decode of the file, pixels as red, green, blue.
bool StbDecode(const std::vector<unsigned char>& file, std::vector<unsigned char>* rgb)
{
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 3);
    if (!pixels) return false;
    const bool ok = w == kWidth && h == kHeight;
    if (ok && rgb) rgb->assign(pixels, pixels + size_t(w) * h * 3);
    stbi_image_free(pixels);
    return ok;
}

// MagickCore's decode of the file, its pixels exported as 8-bit red, green, blue.
bool MagickDecode(const std::vector<unsigned char>& file, const char* format, std::vector<unsigned char>& rgb)
{
    static const bool started = [] {
        MagickCoreGenesis(nullptr, MagickFalse);
        // Our decoders use one thread.
        SetMagickResourceLimit(ThreadResource, 1);
        return true;
    }();
    (void)started;
    ExceptionInfo* exception = AcquireExceptionInfo();
    ImageInfo* info = AcquireImageInfo();
    std::snprintf(info->magick, sizeof info->magick, "%s", format);
    Image* image = BlobToImage(info, file.data(), file.size(), exception);
    bool ok = image && image->columns == size_t(kWidth) && image->rows == size_t(kHeight);
    if (ok) {
        rgb.resize(size_t(kWidth) * kHeight * 3);
        ok = ExportImagePixels(image, 0, 0, kWidth, kHeight, "RGB", CharPixel, rgb.data(), exception) == MagickTrue;
    }
    if (image) DestroyImage(image);
    DestroyImageInfo(info);
    DestroyExceptionInfo(exception);
    return ok;
}

struct MemoryInput {
    const unsigned char* data;
    size_t size, at;
};

int ReadMemory(GifFileType* gif, GifByteType* to, int count)
{
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(count), in->size - in->at);
    std::memcpy(to, in->data + in->at, n);
    in->at += n;
    return static_cast<int>(n);
}

// giflib's whole-file read of the same bytes; its first image's pixels into out.
bool Slurp(const std::vector<unsigned char>& file, std::vector<unsigned char>* out)
{
    MemoryInput in{file.data(), file.size(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, ReadMemory, &error);
    if (!gif) return false;
    const bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
    if (ok && out) {
        const GifByteType* bits = gif->SavedImages[0].RasterBits;
        out->assign(bits, bits + static_cast<size_t>(kWidth) * kHeight);
    }
    DGifCloseFile(gif, &error);
    return ok;
}

// The pixel bytes of the picture, row by row.
std::vector<unsigned char> PixelsOf(Img& img)
{
    std::vector<unsigned char> out;
    const int n = img.GetWidth() * img.GetBitsPerPixel() / 8;
    ImgIterator it(img);
    do out.insert(out.end(), it.GetRow(), it.GetRow() + n);
    while (it.NextRow());
    return out;
}

// The reference's decode of case which; pixels kept when out is given.
bool RefDecode(int which, Sample& s, std::vector<unsigned char>& out)
{
    switch (which) {
    case kBmpRle8: return MagickDecode(s.file, "BMP", out);
    case kPcx8:
    case kPcx24: return MagickDecode(s.file, "PCX", out);
    case kGif: return Slurp(s.file, &out);
    default: return StbDecode(s.file, &out);
    }
}

BenchRounds Rounds(int which)
{
    Sample& s = SampleOf(which);
    Img img;
    Decode(which, img, s.file);
    std::vector<unsigned char> ref;
    const std::string name = "case " + std::to_string(which);
    BENCH_EXPECT(RefDecode(which, s, ref), "the reference decodes " + name);
    if (which == kGif) {
        BENCH_EXPECT(PixelsOf(img) == PixelsOf(*s.picture), "our pixels differ, " + name);
        BENCH_EXPECT(ref == PixelsOf(*s.picture), "giflib reads other pixels");
    } else if (which == kJpeg) {
        BENCH_EXPECT(NearRows(RgbOf(img), ref), "our JPEG pixels differ from stb_image's");
    } else {
        BENCH_EXPECT(PixelsOf(img) == PixelsOf(*s.picture), "our pixels differ, " + name);
        BENCH_EXPECT(SameRows(RgbOf(img), ref), "the reference reads other pixels, " + name);
    }
    // Several decodes a round, so that a round is well above the clock's grain.
    constexpr int kPerRound = 5;
    return TimeRounds(
        [&] {
            return BenchSeconds([&] {
                       for (int i = 0; i < kPerRound; ++i) Decode(which, img, s.file);
                   }) /
                   kPerRound;
        },
        [&] {
            return BenchSeconds([&] {
                       for (int i = 0; i < kPerRound; ++i) RefDecode(which, s, ref);
                   }) /
                   kPerRound;
        });
}

const bool kRegistered = [] {
    const struct {
        Case which;
        const char* work;
    } works[] = {
        {kBmp24, "BMP 24-bit decode 1600x1200 (stb_image)"},
        {kBmpRle8, "BMP RLE8 decode 1600x1200 (MagickCore)"},
        {kPcx8, "PCX 8-bit decode 1600x1200 (MagickCore)"},
        {kPcx24, "PCX 24-bit decode 1600x1200 (MagickCore)"},
        {kGif, "GIF decode 1600x1200 (giflib)"},
        {kPng, "PNG RGB decode 1600x1200 (stb_image)"},
        {kJpeg, "JPEG quality 90 decode 1600x1200 (stb_image)"},
    };
    for (const auto& w : works) {
        const Case which = w.which;
        RegisterRounds(w.work, 1.0, [which] { return Rounds(which); });
    }
    return true;
}();

}  // namespace
