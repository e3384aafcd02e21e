// PNG files.
#include "CodecFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 24) {
        auto u32 = [&](size_t at) { return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3]; };
        if (static_cast<unsigned long long>(u32(16)) * u32(20) > static_cast<unsigned long long>(kFuzzMaxPixels)) return 0;
    }
    EncodingOptions options;
    // The depth asked and the background come from the last byte.
    if (size > 0) {
        options.pngBitsPerPixel = data[size - 1] & 1 ? 32 : 24;
        options.pngBackground = RGB(data[size - 1], 0x80, 0x10);
    }
    FuzzCodec<PNGDecoder, PNGEncoder>(data, size, options, false);
    return 0;
}
