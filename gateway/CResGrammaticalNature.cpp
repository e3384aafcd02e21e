/*
 * Serializes a grammatical-nature resource in one field order, shared by loading and storing.
 */
#include "CResGrammaticalNature.h"

#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResGrammaticalNature, CResource)

CResGrammaticalNature::CResGrammaticalNature() = default;

CResGrammaticalNature::~CResGrammaticalNature() = default;

void CResGrammaticalNature::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    // Comes right after the head, so a file of another type stops before any field is read.
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_dwValue << m_byGroup;
    else ar >> m_dwValue >> m_byGroup;
    m_Text.Serialize(ar);
}

DWORD CResGrammaticalNature::GetTypeId() const { return TYPE_ID; }
