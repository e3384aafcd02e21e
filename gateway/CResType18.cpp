/*
 * Reads or writes the type-18 activity: the common head, the checked type id, then the group byte
 * before the value.
 */
#include "CResType18.h"

#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResType18, CResource)

CResType18::CResType18() = default;

CResType18::~CResType18() = default;

void CResType18::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_byGroup << m_dwValue;
    else ar >> m_byGroup >> m_dwValue;
}

DWORD CResType18::GetTypeId() const { return TYPE_ID; }
