// PNG files. The chunks' CRCs are set right before reading, so that the
// search reaches what the chunks hold (the unit tests cover damaged CRCs).
// The reader's quick way must read every file as libpng does: same refusal,
// same image, options and position.
#include <zlib.h>

#include "CodecFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto u32 = [](const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
    if (size >= 24 && static_cast<unsigned long long>(u32(data + 16)) * u32(data + 20) > static_cast<unsigned long long>(kFuzzMaxPixels))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const size_t length = u32(bytes.data() + at);
        if (length > bytes.size() - at - 12) break;
        const uLong crc = crc32(0, bytes.data() + at + 4, static_cast<uInt>(length + 4));
        for (int i = 0; i < 4; ++i) bytes[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += length + 12;
    }
    EncodingOptions options;
    // The depth asked and the background come from the last byte.
    if (size > 0) {
        options.pngBitsPerPixel = data[size - 1] & 1 ? 32 : 24;
        options.pngBackground = RGB(data[size - 1], 0x80, 0x10);
    }
    FuzzCodec<PNGDecoder, PNGEncoder>(bytes.data(), bytes.size(), options, false);

    Img quick, slow;
    EncodingOptions quickOptions = options, slowOptions = options;
    ImgMemoryDataSrc quickSrc(bytes.data(), static_cast<unsigned int>(bytes.size()));
    ImgMemoryDataSrc slowSrc(bytes.data(), static_cast<unsigned int>(bytes.size()));
    const auto codeOf = [](auto read) {
        try {
            read();
        } catch (const Img::Exception& e) {
            return int(e.code);
        }
        return -1;
    };
    const int quickCode = codeOf([&] { PNGDecoder().Read(quick, quickSrc, &quickOptions); });
    const int slowCode = codeOf([&] {
        // As Read leaves the options before it reads.
        if (slowOptions.pngBitsPerPixel != 24 && slowOptions.pngBitsPerPixel != 32) slowOptions.pngBitsPerPixel = 24;
        slowOptions.pngAlpha.clear();
        slowOptions.pngTransparent.clear();
        slowOptions.format = 1;
        PNGDecoder::ReadWithLibpng(slow, slowSrc, &slowOptions);
    });
    if (quickCode != slowCode) __builtin_trap();
    if (quickCode == -1 && (!FuzzSameImage(quick, slow) || !FuzzSameOptions(quickOptions, slowOptions) ||
                            quickSrc.GetPosition() != slowSrc.GetPosition()))
        __builtin_trap();
    return 0;
}
