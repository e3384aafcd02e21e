// PCX files.
#include "CodecFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 12) {
        // Signed little-endian 16-bit header fields.
        auto s16 = [&](size_t at) { return static_cast<long long>(static_cast<int16_t>(FuzzU16(data + at))); };
        // Inclusive bounds: xmin 0 and xmax 639 give a width of 640.
        const long long w = s16(8) - s16(4) + 1, h = s16(10) - s16(6) + 1;
        if (w * h > kFuzzMaxPixels) return 0;
    }
    // Inputs shorter than 12 bytes reach the codec without a size check.
    FuzzCodec<PCXDecoder, PCXEncoder>(data, size, EncodingOptions(), false);
    return 0;
}
