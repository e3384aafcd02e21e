// Base of the lesson tables stored in ttb files: a 32-bit version (3 written,
// 2 and 3 read) followed by the table's content.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CTTBSerializedData {
public:
    static constexpr LONG VERSION = 3;

    virtual ~CTTBSerializedData() = default;
    virtual void Serialize(CArchive& ar) = 0;
    virtual void Reset() = 0;

    // False when the file cannot be opened or read; the object is then empty.
    // Another version loads nothing and answers true.
    bool Load(const CString& path);
    // Saves the file whole; false on any failure, the old file then unchanged.
    bool Save(const CString& path);
};
