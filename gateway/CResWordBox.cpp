/*
 * Reads and writes a word-box resource. After CResource's head and type id come the value, the
 * group byte, the box item, the items and the caption, in this order both ways.
 */
#include "CResWordBox.h"

#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResWordBox, CResource)

CResWordBox::CResWordBox() = default;

CResWordBox::~CResWordBox() = default;

void CResWordBox::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_dwValue << m_byGroup;
    else ar >> m_dwValue >> m_byGroup;
    m_Box.Serialize(ar);
    m_Items.Serialize(ar);
    m_Caption.Serialize(ar);
}

DWORD CResWordBox::GetTypeId() const { return TYPE_ID; }
