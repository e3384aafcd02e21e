// Every CRC path against the bitwise definition on arbitrary bytes: the first
// bytes of the input choose the starting register and where the rest is cut
// into two pieces, and Crc32Combine must join the pieces' registers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Crc32Kernel.h"

namespace {

DWORD BitwiseCrc(DWORD crc, const BYTE* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        crc ^= DWORD(p[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

void Check(bool ok, const char* what, size_t n)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s (length %zu)\n", what, n);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6) return 0;
    DWORD initial;
    std::memcpy(&initial, data, 4);
    const size_t cut = (size_t(data[4]) << 8 | data[5]);
    // The bytes in a buffer of their own, so that ASan sees every read past them.
    const std::vector<BYTE> bytes(data + 6, data + size);
    const size_t n = bytes.size();
    const size_t split = n ? cut % (n + 1) : 0;
    const DWORD want = BitwiseCrc(initial, bytes.data(), n);
    for (Crc32Path path : {Crc32Path::portable, Crc32Path::carryless, Crc32Path::carrylessWide, Crc32Path::automatic}) {
        Check(Crc32UpdateOn(path, initial, bytes.data(), n) == want, "one piece", n);
        const DWORD first = Crc32UpdateOn(path, initial, bytes.data(), split);
        Check(Crc32UpdateOn(path, first, bytes.data() + split, n - split) == want, "two pieces", n);
        Check(Crc32Combine(first, Crc32UpdateOn(path, 0, bytes.data() + split, n - split), n - split) == want, "combine", n);
    }
    return 0;
}
