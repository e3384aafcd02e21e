/*
 * Writes and reads the reply's sender section 10300 through CMailItem: each method enters or
 * creates the section, handles its six fields in order and then leaves the section.
 */
#include "CMailItemSender.h"

#include "CMailItem.h"

bool CMailItemSender::Write(CMailItem& item)
{
    // FindEntry is tested first, so an existing section is never recreated and stays as it is.
    if (item.FindEntry(ITEM_SENDER) || !item.CreateSection(ITEM_SENDER)) return false;
    bool ok = item.AddDWord(10301, m_Number);
    // Each call comes before && ok, so every field is still tried after one fails; the result is
    // false if any of them failed.
    ok = item.AddWcpString(10302, m_DisplayName) && ok;
    ok = item.AddByte(10303, m_Byte) && ok;
    ok = item.AddWString(10304, m_MessageText) && ok;
    ok = item.AddDWord(10305, m_AnsweredNumber) && ok;
    ok = item.AddWcpString(10306, m_AnsweredReference) && ok;
    item.LeaveSection();
    return ok;
}

bool CMailItemSender::Read(CMailItem& item)
{
    if (!item.EnterSection(ITEM_SENDER)) return false;
    bool ok = item.GetDWord(10301, m_Number);
    ok = item.GetWcpString(10302, m_DisplayName) && ok;
    ok = item.GetByte(10303, m_Byte) && ok;
    ok = item.GetWString(10304, m_MessageText) && ok;
    ok = item.GetDWord(10305, m_AnsweredNumber) && ok;
    ok = item.GetWcpString(10306, m_AnsweredReference) && ok;
    item.LeaveSection();
    return ok;
}
