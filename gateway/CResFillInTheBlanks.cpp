/*
 * Archives a fill-in-the-blanks resource: base head, type id, group byte, then the tagged text
 * list.
 */
#include "CResFillInTheBlanks.h"

#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResFillInTheBlanks, CResource)

CResFillInTheBlanks::CResFillInTheBlanks() = default;

CResFillInTheBlanks::~CResFillInTheBlanks() = default;

void CResFillInTheBlanks::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    // The type id must follow the base head, and the group byte follows the type id.
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_byGroup;
    else ar >> m_byGroup;
    m_Texts.Serialize(ar);
}

DWORD CResFillInTheBlanks::GetTypeId() const { return TYPE_ID; }
