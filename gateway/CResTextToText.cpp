/*
 * Reads or writes a text-to-text resource: the head, the checked type id, the value and group
 * byte, the caption, then the parts.
 */
#include "CResTextToText.h"

#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResTextToText, CResource)

CResTextToText::CResTextToText() = default;

CResTextToText::~CResTextToText() = default;

void CResTextToText::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_dwValue << m_byGroup;
    else ar >> m_dwValue >> m_byGroup;
    m_Caption.Serialize(ar);
    m_Parts.Serialize(ar);
}

DWORD CResTextToText::GetTypeId() const { return TYPE_ID; }
