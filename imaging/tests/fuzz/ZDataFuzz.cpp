// Zlib streams through ZData::Decompress into a bounded block; what inflates
// is compressed again and must inflate to the same bytes. Only
// CFileException may leave ZData.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ZData.h"

namespace {

constexpr unsigned kOutMax = 1u << 20;

// Inflates or deflates in into out (at most kOutMax bytes); the count written, -1 on an error.
long long Run(bool compress, std::vector<unsigned char> in, std::vector<unsigned char>& out)
{
    ImgMemoryDataSrc src(in.data(), static_cast<unsigned int>(in.size()));
    out.assign(kOutMax, 0);
    ImgMemoryDataSink sink(out.data(), kOutMax);
    ZData z;
    try {
        const int length = static_cast<int>(in.size());
        if ((compress ? z.Compress(sink, src, length, 6) : z.Decompress(sink, src, length)) != 0) __builtin_trap();
    } catch (const CFileException&) {
        return -1;
    }
    out.resize(sink.GetPosition());
    return static_cast<long long>(out.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> plain;
    if (Run(false, std::vector<unsigned char>(data, data + size), plain) < 0) return 0;
    std::vector<unsigned char> packed, back;
    if (Run(true, plain, packed) < 0) return 0;  // larger packed than the block
    if (Run(false, packed, back) < 0 || back != plain) __builtin_trap();
    return 0;
}
