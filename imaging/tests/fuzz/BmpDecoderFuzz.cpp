// BMP files and bare DIBs, each input read both ways.
#include "CodecFuzz.h"

namespace {

// The pixels the header at data claims (0 when it is too short to tell).
long long Pixels(const uint8_t* data, size_t size)
{
    if (size < 12) return 0;
    if (data[0] == 12) return static_cast<long long>(FuzzU16(data + 4)) * FuzzU16(data + 6);
    const long long w = FuzzS32(data + 4), h = FuzzS32(data + 8);
    return (w < 0 ? -w : w) * (h < 0 ? -h : h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (Pixels(data, size) > kFuzzMaxPixels || (size > 14 && Pixels(data + 14, size - 14) > kFuzzMaxPixels)) return 0;
    for (BYTE flags : {BYTE(0), BYTE(2)}) {
        EncodingOptions options;
        options.bmpFlags = flags;
        FuzzCodec<BmpDecoder, BmpEncoder>(data, size, options, false);
    }
    return 0;
}
