// Decoding from memory with Rasterly's codecs: a 1024 x 768 BMP of 24 bits,
// an RLE8 BMP and PCX files of 8 and 24 bits (made by our writers) against a
// plain copy of the same pixel bytes (memcpy row by row into a buffer made
// once); a GIF of the same picture against giflib's DGifSlurp reading the
// same bytes. Each reports Mpix/s.
#include <gif_lib.h>

#include <cstdint>
#include <cstring>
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

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kPixels = double(kWidth) * kHeight;

void CountPixels(benchmark::State& state)
{
    state.counters["Mpix/s"] = benchmark::Counter(kPixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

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

// The coded picture of each case: 0 BMP 24, 1 BMP RLE8, 2 PCX 8, 3 PCX 24, 4 GIF.
Sample& SampleOf(int which)
{
    static Sample samples[5];
    Sample& s = samples[which];
    if (s.picture) return s;
    EncodingOptions options;
    switch (which) {
    case 0: s.picture = MakePicture(24), s.file = Encode<BmpEncoder>(*s.picture, options); break;
    case 1: options.bmpCompression = 1, s.picture = MakePicture(8), s.file = Encode<BmpEncoder>(*s.picture, options); break;
    case 2: s.picture = MakePicture(8), s.file = Encode<PCXEncoder>(*s.picture, options); break;
    case 3: s.picture = MakePicture(24), s.file = Encode<PCXEncoder>(*s.picture, options); break;
    default: s.picture = MakePicture(8), s.file = Encode<GIFEncoder>(*s.picture, options); break;
    }
    return s;
}

template <class Decoder>
void Decode(Img& img, std::vector<unsigned char>& file)
{
    ImgMemoryDataSrc src(file.data(), static_cast<unsigned int>(file.size()));
    Decoder().Read(img, src, nullptr);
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

template <class Decoder>
void Ours(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    Sample& s = SampleOf(which);
    Img img;
    Decode<Decoder>(img, s.file);
    BENCH_EXPECT(PixelsOf(img) == PixelsOf(*s.picture), "decoded pixels differ, case " + std::to_string(which));
    for (auto _ : state) {
        Decode<Decoder>(img, s.file);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}

// The reference of the plain formats: the picture's rows copied into a buffer.
void RefCopy(benchmark::State& state)
{
    Sample& s = SampleOf(static_cast<int>(state.range(0)));
    const int n = s.picture->GetBytesPerLine();
    std::vector<unsigned char> out(static_cast<size_t>(n) * kHeight);
    for (auto _ : state) {
        ImgIterator it(*s.picture);
        unsigned char* to = out.data();
        do {
            std::memcpy(to, it.GetRow(), static_cast<size_t>(n));
            to += n;
        } while (it.NextRow());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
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

void RefGif(benchmark::State& state)
{
    Sample& s = SampleOf(4);
    std::vector<unsigned char> pixels;
    BENCH_EXPECT(Slurp(s.file, &pixels) && pixels == PixelsOf(*s.picture), "giflib reads other pixels");
    for (auto _ : state) {
        benchmark::DoNotOptimize(Slurp(s.file, nullptr));
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}

}  // namespace

BENCHMARK(Ours<BmpDecoder>)->Name("ours/BMP 24-bit decode 1024x768")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(RefCopy)->Name("ref/BMP 24-bit decode 1024x768")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours<BmpDecoder>)->Name("ours/BMP RLE8 decode 1024x768")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RefCopy)->Name("ref/BMP RLE8 decode 1024x768")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours<PCXDecoder>)->Name("ours/PCX 8-bit decode 1024x768")->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(RefCopy)->Name("ref/PCX 8-bit decode 1024x768")->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours<PCXDecoder>)->Name("ours/PCX 24-bit decode 1024x768")->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RefCopy)->Name("ref/PCX 24-bit decode 1024x768")->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours<GIFDecoder>)->Name("ours/GIF decode 1024x768")->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(RefGif)->Name("ref/GIF decode 1024x768")->Arg(4)->Unit(benchmark::kMillisecond);
