/*
 * Writes and reads the four header fields of section 10100, entering or creating the section first
 * and leaving it afterwards.
 */
#include "CMailItemHeader.h"

#include "CMailItem.h"

bool CMailItemHeader::Write(CMailItem& item)
{
    if (item.EnterSection(ITEM_HEADER)) {
        // An existing header keeps its creation time.
        CTime created;
        // Without a stored creation time, the member's own value is written back.
        if (item.GetTime(10103, created)) m_Created = created;
        m_Modified = CTime::GetCurrentTime();
    } else {
        m_Created = m_Modified = CTime::GetCurrentTime();
        if (!item.CreateSection(ITEM_HEADER)) return false;
    }
    // Set rather than Add, so the fields of an existing section are replaced. Each field is tried
    // even after an earlier one fails.
    bool ok = item.SetDWord(10101, m_ItemId);
    ok = item.SetDWord(10102, m_ParentId) && ok;
    ok = item.SetTime(10103, m_Created) && ok;
    ok = item.SetTime(10104, m_Modified) && ok;
    item.LeaveSection();
    return ok;
}

bool CMailItemHeader::Read(CMailItem& item)
{
    if (!item.EnterSection(ITEM_HEADER)) return false;
    bool ok = item.GetDWord(10101, m_ItemId);
    ok = item.GetDWord(10102, m_ParentId) && ok;
    ok = item.GetTime(10103, m_Created) && ok;
    ok = item.GetTime(10104, m_Modified) && ok;
    item.LeaveSection();
    return ok;
}
