// The dictzip reader on any bytes, from memory and through a real file:
// opened, then read across its chunks. Both sources give the same answers,
// and opening reads a few blocks whatever the header holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CDictData.h"
#include "../../platform/tests/FuzzFolder.h"

namespace {

// Magic, header block, last chunk, trailer.
constexpr std::uint64_t kOpenReads = 4;
constexpr std::uint64_t kOpenBytes = 2 + CDictData::MAX_HEADER + 0xFFFF + 4;

void Check(bool ok) { if (!ok) std::abort(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() < 2 || bytes[0] != '\x1f') return 0;  // plain text is read as it is
    const std::string path = FuzzFolder("dictzipfuzz") + "/d.dict.dz";
    FuzzPut(path, data, size);
    CDictData memory, file;
    const bool inMemory = memory.OpenBytes(bytes);
    const bool onDisk = file.Open(path.c_str());
    Check(inMemory == onDisk);
    Check(file.ReadCalls() <= kOpenReads && file.BytesRead() <= kOpenBytes);
    Check(memory.ReadCalls() == file.ReadCalls() && memory.BytesRead() == file.BytesRead());
    if (!onDisk) {
        Check(!file.Error().empty() && file.Error().compare(0, path.size(), path) == 0);
        return 0;
    }
    Check(memory.Size() == file.Size() && memory.ChunkLength() == file.ChunkLength());
    std::string a, b;
    const std::uint64_t total = file.Size();
    const std::uint64_t step = std::max<std::uint64_t>(1, total / 7);
    for (std::uint64_t at = 0; at < total && at < (64u << 20); at += step) {
        const std::uint64_t length = std::min<std::uint64_t>(step + 3, total - at);
        const bool readMemory = memory.Read(at, length, a);
        const bool readFile = file.Read(at, length, b);
        Check(readMemory == readFile && a == b && (!readFile || b.size() == length));
    }
    Check(file.Read(total, 0, b) && b.empty());
    Check(!file.Read(total, 1, b));
    return 0;
}
