/*
 * Reads or writes a right-word resource in file order: the head, the checked type id, the string
 * and group byte, then the text, parts and strings.
 */
#include "CResRightWord.h"

#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResRightWord, CResource)

CResRightWord::CResRightWord() = default;

CResRightWord::~CResRightWord() = default;

void CResRightWord::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_String << m_byGroup;
    else ar >> m_String >> m_byGroup;
    m_Text.Serialize(ar);
    m_Parts.Serialize(ar);
    m_Strings.Serialize(ar);
}

DWORD CResRightWord::GetTypeId() const { return TYPE_ID; }
