/*
 * Archives a mysterious phrase after the common resource head: it checks the type id, then reads
 * or writes the group byte, caption, title and text in that order.
 */
#include "CResMysteriousPhrase.h"

#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResMysteriousPhrase, CResource)

CResMysteriousPhrase::CResMysteriousPhrase() = default;

CResMysteriousPhrase::~CResMysteriousPhrase() = default;

void CResMysteriousPhrase::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    // The type id is checked right after the head and before any field of this type.
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_byGroup;
    else ar >> m_byGroup;
    m_Caption.Serialize(ar);
    m_Title.Serialize(ar);
    m_Text.Serialize(ar);
}

DWORD CResMysteriousPhrase::GetTypeId() const { return TYPE_ID; }
