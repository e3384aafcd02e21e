/*
 * Stores and loads one media-list item. The members are serialized in one fixed order shared by
 * both directions, so reordering the calls changes the file format.
 */
#include "CResMediaListItem.h"

IMPLEMENT_DYNAMIC(CResMediaListItem, CObject)

CResMediaListItem::CResMediaListItem() = default;

CResMediaListItem::~CResMediaListItem() = default;

void CResMediaListItem::Serialize(CArchive& ar)
{
    m_MediaItem.Serialize(ar);
    m_FirstParts.Serialize(ar);
    m_SecondParts.Serialize(ar);
    m_MediaRefs.Serialize(ar);
    m_Tags.Serialize(ar);
}
