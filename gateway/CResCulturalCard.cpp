/*
 * Archives a cultural card: base head, type id, group byte, then both entry lists, in the same
 * order for both directions.
 */
#include "CResCulturalCard.h"

#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResCulturalCard, CResource)

CResCulturalCard::CResCulturalCard() = default;

CResCulturalCard::~CResCulturalCard() = default;

void CResCulturalCard::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_byGroup;
    else ar >> m_byGroup;
    m_EntriesA.Serialize(ar);
    m_EntriesB.Serialize(ar);
}
