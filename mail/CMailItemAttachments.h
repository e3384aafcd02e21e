// Section 10600 of an item: the attached files, ids 10601, 10602, ...
// without gaps, each named by its display name; the names are also listed
// in section 10800.
#pragma once

#include "CStringArray.h"
#include "CxWcpStringArray.h"
#include "Types.h"

class CMailItem;

class CMailItemAttachments {
public:
    // Embeds the files; a display name missing or empty is the file name of
    // the path. False without paths, when the section exists, or when a
    // file cannot be embedded.
    static bool Write(CMailItem& item, const CStringArray& paths, const CxWcpStringArray* names = nullptr);
    // The number of attachments up to the first gap; fills m_Names.
    WORD Read(CMailItem& item);
    // Copies attachment index (below the number read) out, overwriting.
    bool Extract(CMailItem& item, DWORD index, const char* destination);

    CxWcpStringArray m_Names;
};

// Appends names to section 10800 after the last name there.
bool AddCarriedFileNames(CMailItem& item, const CxWcpStringArray& names);
