/*
 * Archives a grammar exercise: base head, type id, value and group, the example, the parts, then
 * the caption.
 */
#include "CResGrammarExercise.h"

#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResGrammarExercise, CResource)

CResGrammarExercise::CResGrammarExercise() = default;

CResGrammarExercise::~CResGrammarExercise() = default;

void CResGrammarExercise::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    // The value and the group byte come before the example in the file.
    if (ar.IsStoring()) ar << m_dwValue << m_byGroup;
    else ar >> m_dwValue >> m_byGroup;
    m_Example.Serialize(ar);
    m_Parts.Serialize(ar);
    m_Caption.Serialize(ar);
}

DWORD CResGrammarExercise::GetTypeId() const { return TYPE_ID; }
