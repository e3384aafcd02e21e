/*
 * Archives the media items through the owning-array base, first setting every held item's version
 * to 1.
 */
#include "CPartMediaList.h"

CPartMediaList::CPartMediaList() = default;

CPartMediaList::~CPartMediaList() = default;

void CPartMediaList::Serialize(CArchive& ar)
{
    // This runs whether storing or loading, so items held before a load are stamped too.
    for (DWORD i = 0; i < GetCount(); ++i) GetAt(i)->m_dwVersion = 1;
    COwningObArray<CResMedia1005>::Serialize(ar);
}
