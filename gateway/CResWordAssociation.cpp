/*
 * Reads and writes a word-association resource. After CResource's head and type id come the value,
 * the group byte and both text lists, in the same order both ways.
 */
#include "CResWordAssociation.h"

#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResWordAssociation, CResource)

CResWordAssociation::CResWordAssociation() = default;

CResWordAssociation::~CResWordAssociation() = default;

void CResWordAssociation::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_dwValue << m_byGroup;
    else ar >> m_dwValue >> m_byGroup;
    m_First.Serialize(ar);
    m_Second.Serialize(ar);
}

DWORD CResWordAssociation::GetTypeId() const { return TYPE_ID; }
