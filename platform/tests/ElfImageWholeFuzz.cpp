// The check of a library's headers before it is loaded, on any bytes: as the
// whole file, and as the head of a larger or smaller one.
#include <cstddef>
#include <cstdint>

#include "ModuleLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)ElfImageWhole(data, size, size);
    (void)ElfImageWhole(data, size, size / 2);
    (void)ElfImageWhole(data, size, ~0ull);
    return 0;
}
