// The dictzip reader on any bytes: opened, then read across its chunks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CDictData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() < 2 || bytes[0] != '\x1f') return 0;  // plain text is read as it is
    CDictData dz;
    if (!dz.OpenBytes(bytes)) return 0;
    std::string out;
    const std::uint64_t total = dz.Size();
    const std::uint64_t step = std::max<std::uint64_t>(1, total / 7);
    for (std::uint64_t at = 0; at < total && at < (64u << 20); at += step) dz.Read(at, std::min<std::uint64_t>(step + 3, total - at), out);
    dz.Read(total, 0, out);
    dz.Read(total, 1, out);
    return 0;
}
