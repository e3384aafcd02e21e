/*
 * Writes and reads section 10200 of an item, fields 10201 to 10212. Field 10210 holds a value
 * stored through CMailItemValue's archive form. Write only adds fields to a section that is not
 * there yet. Read tries every field, keeps the members of the fields it finds, and reports false
 * when any field is missing.
 */
#include "CMailItemMessage.h"

#include "CArchive.h"
#include "CMailItem.h"

void CMailItemValue::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_Value;
    else
        ar >> m_Value;
}

bool CMailItemMessage::Write(CMailItem& item)
{
    // Write fails at once when the section already exists, so its fields are only ever added to a
    // new section.
    if (item.FindEntry(ITEM_MESSAGE) || !item.CreateSection(ITEM_MESSAGE)) return false;
    CMailItemValue value;
    value.m_Value = m_Value;
    bool ok = item.AddDWord(10201, m_Number);
    ok = item.AddWcpString(10202, m_DisplayName) && ok;
    ok = item.AddWcpString(10203, m_Reference) && ok;
    // The two narrow strings are stored as code page 1252 and come back through ToMultiByte.
    ok = item.AddWcpString(10204, CxWcpString(m_String1, 1252)) && ok;
    ok = item.AddWcpString(10205, CxWcpString(m_String2, 1252)) && ok;
    ok = item.AddByte(10206, m_Byte1) && ok;
    ok = item.AddByte(10207, m_Byte2) && ok;
    ok = item.AddByte(10208, m_Byte3) && ok;
    ok = item.AddByte(10209, m_Byte4) && ok;
    ok = item.AddObject(10210, value) && ok;
    ok = item.AddWString(10211, m_MessageText) && ok;
    ok = item.AddWString(10212, m_Text2) && ok;
    item.LeaveSection();
    return ok;
}

bool CMailItemMessage::Read(CMailItem& item)
{
    if (!item.EnterSection(ITEM_MESSAGE)) return false;
    CxWcpString text;
    bool ok = item.GetDWord(10201, m_Number);
    ok = item.GetWcpString(10202, m_DisplayName) && ok;
    ok = item.GetWcpString(10203, m_Reference) && ok;
    // A missing string leaves m_String1 as it was and marks the read as failed.
    if (item.GetWcpString(10204, text))
        m_String1 = text.ToMultiByte();
    else
        ok = false;
    if (item.GetWcpString(10205, text))
        m_String2 = text.ToMultiByte();
    else
        ok = false;
    ok = item.GetByte(10206, m_Byte1) && ok;
    ok = item.GetByte(10207, m_Byte2) && ok;
    ok = item.GetByte(10208, m_Byte3) && ok;
    ok = item.GetByte(10209, m_Byte4) && ok;
    CMailItemValue value;
    // The value is read into a temporary, so a failed read leaves m_Value unchanged.
    if (item.GetObject(10210, value))
        m_Value = value.m_Value;
    else
        ok = false;
    ok = item.GetWString(10211, m_MessageText) && ok;
    ok = item.GetWString(10212, m_Text2) && ok;
    item.LeaveSection();
    return ok;
}
