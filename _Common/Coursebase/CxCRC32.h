// The system's CRC-32: polynomial 0x04C11DB7, most significant bit first, no
// reflection, initial value 0 and no final XOR (not the zip CRC). The one
// CRC-32 of the tree, on the platform's kernels (Crc32Kernel.h).
#pragma once

#include "Export.h"

#include "CFile.h"
#include "Types.h"

class VELMORA_EXPORT CxCRC32 {
public:
    CxCRC32();
    ~CxCRC32();
    CxCRC32(const CxCRC32&) = delete;
    CxCRC32& operator=(const CxCRC32&) = delete;

    void BuildTable();

    // Feeds count bytes; false, register unchanged, for a null buffer or no bytes.
    bool Update(const void* buffer, DWORD count);
    // Feeds the file from offset to its end; false when the seek does not
    // reach the offset or the file fails (what was fed before stays). A
    // plain CFile is read by position, a long one on several threads; a
    // derived class through its own Read. The file is left where the bytes
    // fed end.
    bool UpdateFromCFile(CFile& file, DWORD offset);
    // Feeds the bytes [first, end), or up to the end of the file; false when
    // first is not below end or the file fails.
    bool UpdateFromCFileRange(CFile& file, DWORD first, DWORD end);
    // The same on a path opened for reading, denying writers.
    bool UpdateFromFile(const char* path, DWORD offset);
    bool UpdateFromFileRange(const char* path, DWORD first, DWORD end);

    // CRC of the bytes of a zero-terminated text with a fresh register.
    static DWORD OfString(const char* text);

    DWORD m_dwCrc;      // the register; callers read it and may reset it to 0
    DWORD* m_pTable;    // 256 entries, owned: the kernels' table (Crc32Table)
};
