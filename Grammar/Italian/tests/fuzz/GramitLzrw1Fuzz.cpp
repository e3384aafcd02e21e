// Fuzzes LZRW1 decoding: the input as a block (into a buffer of exactly the
// size it states, when that is small, and into a new block), and the input as
// data that must come back whole from its own block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "GramitServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    const DWORD n = static_cast<DWORD>(size);
    if (size >= 4) {
        const DWORD stated = data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24;
        if (stated <= 1 << 16) {
            std::vector<BYTE> out(stated ? stated : 1);
            const int got = GramitExpand(data, n, out.data());
            if (got >= 0 && static_cast<DWORD>(got) != stated) std::abort();
        }
    }
    BYTE* fresh = nullptr;
    if (GramitExpandNew(data, n, &fresh) >= 0) GramitHeapFree(fresh);

    BYTE* block = nullptr;
    const int packed = GramitCompress(data, n, &block);
    if (packed < 0) std::abort();
    BYTE* back = nullptr;
    const int unpacked = GramitExpandNew(block, static_cast<DWORD>(packed), &back);
    if (unpacked != static_cast<int>(n) || (n && std::memcmp(back, data, n) != 0)) std::abort();
    GramitHeapFree(back);
    GramitHeapFree(block);
    return 0;
}
