/*
 * Reads and writes one index entry field by field in a single fixed order shared by both
 * directions, with the two times carried as 32-bit stored values, and copies one entry's shown
 * fields into another.
 */
#include "CMailBoxEntry.h"

#include "CArchive.h"

CMailBoxEntry::CMailBoxEntry() { m_DisplayName.m_CodePage = 1252; }

CMailBoxEntry::~CMailBoxEntry() = default;

void CMailBoxEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_FileName;
        m_DisplayName.Serialize(ar);
        // Loading reads these fields in exactly this order; a field moved or added on one side
        // only would misread every field after it.
        ar << m_SecondTime.ToStored32() << m_Date.ToStored32() << m_SourceId << m_Level << m_Attributes;
        ar << m_FurtherNames;
        ar << m_FirstValue << m_SecondValue << m_MessageType;
        m_Descriptors.Serialize(ar);
        return;
    }
    DWORD second, date;
    ar >> m_FileName;
    m_DisplayName.Serialize(ar);
    ar >> second >> date >> m_SourceId >> m_Level >> m_Attributes;
    m_SecondTime = CTime::FromStored32(second);
    m_Date = CTime::FromStored32(date);
    ar >> m_FurtherNames;
    ar >> m_FirstValue >> m_SecondValue >> m_MessageType;
    m_Descriptors.Serialize(ar);
}

void CMailBoxEntry::CopyFrom(const CMailBoxEntry& other)
{
    m_FileName = other.m_FileName;
    m_DisplayName = other.m_DisplayName;
    // The further names are emptied first so none of the old ones remain; the descriptors and
    // m_SendFailure are not copied.
    m_FurtherNames.RemoveAll();
    for (DWORD i = 0; i < other.m_FurtherNames.GetSize(); ++i) m_FurtherNames.AddCopy(other.m_FurtherNames.GetAt(i));
    m_SecondTime = other.m_SecondTime;
    m_Date = other.m_Date;
    m_SourceId = other.m_SourceId;
    m_Level = other.m_Level;
    m_Attributes = other.m_Attributes;
    m_FirstValue = other.m_FirstValue;
    m_SecondValue = other.m_SecondValue;
    m_MessageType = other.m_MessageType;
}
