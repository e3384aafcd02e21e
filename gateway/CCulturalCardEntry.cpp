#include "CCulturalCardEntry.h"

IMPLEMENT_DYNAMIC(CCulturalCardEntry, CObject)

CCulturalCardEntry::CCulturalCardEntry() = default;

CCulturalCardEntry::~CCulturalCardEntry() = default;

// Archives a cultural card entry, the key first and then the values, in the same order for storing
// and loading.
void CCulturalCardEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_dwKey;
    else ar >> m_dwKey;
    m_Values.Serialize(ar);
}
