// Section 10100 of a mailbox item: its id, the id of the item it answers,
// and its creation and modification times.
#pragma once

#include "CTime.h"
#include "Types.h"

class CMailItem;

class CMailItemHeader {
public:
    // Sets the modification time (and the creation time of a new section)
    // to now, then writes the four fields; an existing section's creation
    // time is kept.
    bool Write(CMailItem& item);
    // A missing time reads as the current time.
    bool Read(CMailItem& item);

    DWORD m_ItemId = 0;
    DWORD m_ParentId = 0;
    CTime m_Created;
    CTime m_Modified;
};
