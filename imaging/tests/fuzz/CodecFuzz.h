// Shared by the decoders' fuzz targets: reads the input with a decoder from
// memory and from a file (the file source reads ahead and the decoders seek
// in it: what reads from memory must read the same from the file) and, when
// it reads, writes the image back with the format's encoder into a memory
// block and reads that again. Only Img::Exception may leave a codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CodecRows.h"
#include "EncodingOptions.h"
#include "Img.h"
#include "ImgCodecs.h"
#include "ImgData.h"
#include "TestFolder.h"

// Inputs claiming more pixels than this are left out: making and clearing
// stores of up to 1 GiB per input would only slow the search (the unit tests
// cover the refusal of huge sizes).
constexpr long long kFuzzMaxPixels = 1LL << 22;

inline unsigned FuzzU16(const uint8_t* p) { return p[0] | unsigned(p[1]) << 8; }
inline long long FuzzS32(const uint8_t* p) { return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

// Reads src into img with the decoder; false when it refuses.
template <class Decoder>
bool FuzzRead(Img& img, ImgDataSrc& src, EncodingOptions& options, bool throwFlag)
{
    src.SetThrowError(throwFlag);
    try {
        Decoder().Read(img, src, &options);
    } catch (const Img::Exception&) {
        return false;
    }
    return true;
}

// Both read alike: the same shape, palette and pixel bytes.
inline bool FuzzSameImage(Img& a, Img& b)
{
    if (a.IsOK() != b.IsOK()) return false;
    if (!a.IsOK()) return true;
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBitsPerPixel() != b.GetBitsPerPixel() ||
        a.GetNumOfColors() != b.GetNumOfColors())
        return false;
    if (a.GetNumOfColors() > 0 &&
        std::memcmp(a.GetPalette(), b.GetPalette(), sizeof(RGBQUAD) * static_cast<size_t>(a.GetNumOfColors())) != 0)
        return false;
    const long long bits = static_cast<long long>(a.GetWidth()) * a.GetBitsPerPixel();
    const size_t whole = static_cast<size_t>(bits / 8);
    const unsigned char mask = static_cast<unsigned char>(0xFF00 >> (bits % 8));
    for (int y = 0; y < a.GetHeight(); ++y) {
        const unsigned char* p = RowOf(a, y);
        const unsigned char* q = RowOf(b, y);
        if (std::memcmp(p, q, whole) != 0) return false;
        if (bits % 8 && ((p[whole] ^ q[whole]) & mask)) return false;
    }
    return true;
}

// Both report the same storage.
inline bool FuzzSameOptions(const EncodingOptions& a, const EncodingOptions& b)
{
    return a.format == b.format && a.bmpCompression == b.bmpCompression && a.bmpFlags == b.bmpFlags &&
           a.jpegCompression == b.jpegCompression && a.jpegBitsPerPixel == b.jpegBitsPerPixel &&
           a.pngBackground == b.pngBackground && a.pngBitsPerPixel == b.pngBitsPerPixel && a.pngAlpha == b.pngAlpha &&
           a.pngTransparent == b.pngTransparent && a.gifVersion == b.gifVersion && a.gifTransparent == b.gifTransparent;
}

// The file the inputs are written to, in a private folder of this process.
struct FuzzFile {
    TestFolder folder;
    std::string path = folder.Win("input.img");      // as the library takes it
    std::string onDisk = folder.Linux("input.img");  // for the standard library
};
inline const FuzzFile& TheFuzzFile()
{
    static const FuzzFile file;
    return file;
}

template <class Decoder, class Encoder>
void FuzzCodec(const uint8_t* data, size_t size, EncodingOptions options, bool throwFlag)
{
    std::vector<unsigned char> bytes(data, data + size);
    ImgMemoryDataSrc src(bytes.data(), static_cast<unsigned int>(bytes.size()));
    const EncodingOptions asked = options;
    Img img;
    const bool read = FuzzRead<Decoder>(img, src, options, throwFlag);

    {
        const FuzzFile& input = TheFuzzFile();
        std::ofstream(input.onDisk, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        ImgFileDataSrc file(input.path.c_str());
        EncodingOptions fileOptions = asked;
        Img fromFile;
        // A file may be positioned past its end where memory may not, so only
        // what reads from memory must read alike from the file.
        const bool fileRead = FuzzRead<Decoder>(fromFile, file, fileOptions, throwFlag);
        if (read && (!fileRead || !FuzzSameImage(img, fromFile) || !FuzzSameOptions(options, fileOptions)))
            __builtin_trap();
    }

    if (!read || !img.IsOK()) return;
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
