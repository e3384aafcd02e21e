// A list of installed files with the CRC-32 and size each should have, kept
// in a .xfl file (an archive: "XFL ", version, total size, relative-paths
// flag, name, date, then the CRC, size and path arrays, parallel), and the
// CRC of one file computed the way the lists were made.
#pragma once

#include <string>

#include "CString.h"
#include "CStringArray.h"
#include "CTime.h"
#include "CxArray.h"
#include "CxCRC32.h"
#include "Types.h"

class CXflList {
public:
    static constexpr DWORD kMagic = 0x204C4658;  // "XFL "
    static constexpr DWORD kVersion = 1;

    CXflList() = default;
    CXflList(const CXflList&) = delete;
    CXflList& operator=(const CXflList&) = delete;

    // Reads the list file; true when it was a whole, valid list. The list
    // read replaces this one only then: on any failure this one stays as it
    // was. Array headers whose element size is not 4, arrays of unequal
    // counts and counts beyond the bytes left are refused before allocating.
    // On failure the thread's failure cause names the file and the reason.
    bool Load(const char* path);
    // Writes the list (version 1), whole or not at all: on failure the old
    // file stays as it was. True on success. A list put in place whose
    // folder cannot be flushed to disk is saved: true, with *unflushed (when
    // given) the cause in words (else empty).
    [[nodiscard]] bool Save(const char* path, std::string* unflushed = nullptr);

    // The number of files (the arrays are parallel).
    DWORD GetCount() const { return m_crcs.GetSize(); }
    // Makes this list a copy of other.
    void CopyFrom(const CXflList& other);

    CString m_name;
    CTime m_date;
    DWORD m_totalSize = 0;
    CxArray<DWORD> m_crcs;    // the CRC-32 each file should have
    CxArray<DWORD> m_sizes;   // its size in bytes
    CStringArray m_paths;
    bool m_relative = false;  // paths relative to the folder of the list file
};

// Feeds crc with the bytes of the file from offset to its end (the register
// is not reset: callers set it to 0 first). True only when the whole file
// was read: false for a missing or unreadable file, a negative offset, and
// anything that is not a regular file (a FIFO or a device is never opened);
// the register then keeps what was fed before the failure. An offset beyond
// the end feeds nothing and is true.
bool ComputeFileCrc(CxCRC32& crc, const char* path, LONG offset);
