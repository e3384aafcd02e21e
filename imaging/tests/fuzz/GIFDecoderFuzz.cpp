// GIF streams, read with the source's throw flag clear and set.
#include "CodecFuzz.h"

namespace {

// The pixels of the first image descriptor, found as the reader walks the blocks.
long long Pixels(const uint8_t* data, size_t size)
{
    if (size < 13) return 0;
    size_t at = 13;
    if (data[10] & 0x80) at += 3u * (2u << (data[10] & 7));
    while (at < size) {
        const uint8_t block = data[at++];
        if (block == 0x3B) return 0;
        if (block == 0x2C) return at + 8 <= size ? static_cast<long long>(FuzzU16(data + at + 4)) * FuzzU16(data + at + 6) : 0;
        if (block != 0x21) continue;
        ++at;  // the label
        while (at < size && data[at]) at += 1u + data[at];
        ++at;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (Pixels(data, size) > kFuzzMaxPixels) return 0;
    for (bool strict : {false, true}) FuzzCodec<GIFDecoder, GIFEncoder>(data, size, EncodingOptions(), strict);
    return 0;
}
