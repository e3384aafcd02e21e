// JPEG files.
#include "CodecFuzz.h"

namespace {

// The frame's size from its first SOF marker; false when none is seen.
bool FrameSize(const uint8_t* data, size_t size, long long& width, long long& height)
{
    // The scan stops 8 bytes short of the end, so every read below stays in bounds; the first 0xFF
    // pair that looks like a start-of-frame marker wins, even one inside entropy data.
    for (size_t i = 0; i + 8 < size; ++i)
        if (data[i] == 0xFF && data[i + 1] >= 0xC0 && data[i + 1] <= 0xCF && data[i + 1] != 0xC4 && data[i + 1] != 0xC8 &&
            data[i + 1] != 0xCC) {
            // After the marker come the 2 length bytes and the precision byte, then big-endian
            // height and width.
            height = data[i + 5] << 8 | data[i + 6];
            width = data[i + 7] << 8 | data[i + 8];
            return true;
        }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    long long width = 0, height = 0;
    // An input with no frame marker is still fuzzed.
    if (FrameSize(data, size, width, height) && width * height > kFuzzMaxPixels) return 0;
    EncodingOptions options;
    // The input's last bit picks 32 or 24 bits per pixel; an empty input keeps the default.
    if (size > 0) options.jpegBitsPerPixel = data[size - 1] & 1 ? 32 : 24;
    FuzzCodec<JPegDecoder, JPegEncoder>(data, size, options, false);
    return 0;
}
