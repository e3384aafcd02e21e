/*
 * Reads and writes a word-order resource. After CResource's head and type id come the group byte,
 * the sentence and the phrases, in this order both ways.
 */
#include "CResWordOrder.h"

#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResWordOrder, CResource)

CResWordOrder::CResWordOrder() = default;

CResWordOrder::~CResWordOrder() = default;

void CResWordOrder::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_byGroup;
    else ar >> m_byGroup;
    m_Sentence.Serialize(ar);
    m_Phrases.Serialize(ar);
}

DWORD CResWordOrder::GetTypeId() const { return TYPE_ID; }
