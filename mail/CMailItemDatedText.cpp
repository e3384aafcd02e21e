/*
 * Reads the four fields of section 10400; each field is tried even after one is missing, and false
 * reports that any was missing.
 */
#include "CMailItemDatedText.h"

#include "CMailItem.h"

bool CMailItemDatedText::Read(CMailItem& item)
{
    if (!item.EnterSection(ITEM_DATED_TEXT)) return false;
    bool ok = item.GetTime(10401, m_Time);
    ok = item.GetDWord(10402, m_Value1) && ok;
    ok = item.GetDWord(10403, m_Value2) && ok;
    ok = item.GetWString(10404, m_Text) && ok;
    item.LeaveSection();
    return ok;
}
