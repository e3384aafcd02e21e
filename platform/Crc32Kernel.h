// The kernels of the system's CRC-32 (polynomial 0x04C11DB7, most significant
// bit first, no reflection, no final XOR): a register fed with bytes. A
// portable table path (slicing by 32 bytes), and on x86-64 a carry-less
// multiply fold (PCLMULQDQ on 128-bit registers, or VPCLMULQDQ on 512-bit
// ones) chosen at run time from what the processor has. All give the same
// register for any input; CxCRC32 is built on them.
#pragma once

#include "Export.h"

#include <cstddef>

#include "CFile.h"
#include "Types.h"

enum class Crc32Path {
    automatic,  // the fastest path this processor has
    portable,   // table slicing, any processor
    carryless,      // PCLMULQDQ fold, 128-bit (else portable)
    carrylessWide,  // VPCLMULQDQ fold, 512-bit with AVX-512 (else carryless)
};

// The register crc after feeding the n bytes at data (n may be 0; data may
// then be null), on the path set by Crc32SetPath.
VELMORA_EXPORT DWORD Crc32Update(DWORD crc, const void* data, size_t n);
// The same on the given path, whatever Crc32SetPath says.
VELMORA_EXPORT DWORD Crc32UpdateOn(Crc32Path path, DWORD crc, const void* data, size_t n);

// The register after A then B, from the register after A and the register
// that B alone gives when fed to 0, and the length of B.
VELMORA_EXPORT DWORD Crc32Combine(DWORD crcFirst, DWORD crcSecond, ULONGLONG secondLength);

// The 256-entry table of the polynomial: entry i is the CRC of the byte i.
VELMORA_EXPORT const DWORD* Crc32Table();

// Whether this build has the carry-less kernels (x86-64), and whether this
// processor can run them: PCLMULQDQ and SSE4.1; for the wide one also
// VPCLMULQDQ, AVX512F and AVX512BW.
VELMORA_EXPORT bool Crc32CarrylessBuilt();
VELMORA_EXPORT bool Crc32HasCarryless();
VELMORA_EXPORT bool Crc32HasCarrylessWide();

// Process-wide, for tests and benchmarks: the path that Crc32Update takes
// (automatic at start). Safe to call while other threads feed registers.
VELMORA_EXPORT void Crc32SetPath(Crc32Path path);
// The path Crc32Update takes now on long inputs, never automatic.
VELMORA_EXPORT Crc32Path Crc32ActivePath();

// Feeds crc with the bytes [first, end) of the open file's own content (to
// its end when end is beyond it), read by position in large blocks, a long
// range on several threads at once; whatever a class derived from CFile
// would do in its Read is not done. On success the file's position is where
// the bytes fed end. False when a read fails: crc then holds what was fed
// before the failure. Never throws.
VELMORA_EXPORT bool Crc32UpdateFromFileBytes(CFile& file, ULONGLONG first, ULONGLONG end, DWORD& crc);
