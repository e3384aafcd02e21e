// Shared by the decoders' fuzz targets: reads the input with a decoder and,
// when it reads, writes the image back with the format's encoder into a
// memory block and reads that again. Only Img::Exception may leave a codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EncodingOptions.h"
#include "Img.h"
#include "ImgCodecs.h"
#include "ImgData.h"

// Inputs claiming more pixels than this are left out: making and clearing
// stores of up to 1 GiB per input would only slow the search (the unit tests
// cover the refusal of huge sizes).
constexpr long long kFuzzMaxPixels = 1LL << 22;

inline unsigned FuzzU16(const uint8_t* p) { return p[0] | unsigned(p[1]) << 8; }
inline long long FuzzS32(const uint8_t* p) { return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

template <class Decoder, class Encoder>
void FuzzCodec(const uint8_t* data, size_t size, EncodingOptions options, bool throwFlag)
{
    std::vector<unsigned char> bytes(data, data + size);
    ImgMemoryDataSrc src(bytes.data(), static_cast<unsigned int>(bytes.size()));
    src.SetThrowError(throwFlag);
    Img img;
    try {
        Decoder().Read(img, src, &options);
    } catch (const Img::Exception&) {
        return;
    }
    if (!img.IsOK()) return;
    const long long pixels = static_cast<long long>(img.GetWidth()) * img.GetHeight();
    if (pixels > (1 << 16)) return;
    std::vector<unsigned char> block(static_cast<size_t>(pixels) * 8 + 4096);
    ImgMemoryDataSink sink(block.data(), static_cast<unsigned int>(block.size()));
    try {
        Encoder().Write(img, sink, options);
    } catch (const Img::Exception&) {
        return;  // a depth the writer does not take
    }
    options.bmpFlags &= static_cast<BYTE>(~2);  // the writer always writes a file header
    ImgMemoryDataSrc again(block.data(), static_cast<unsigned int>(block.size()));
    Img back;
    try {
        Decoder().Read(back, again, &options);
    } catch (const Img::Exception&) {
        __builtin_trap();  // what we write, we read
    }
}
