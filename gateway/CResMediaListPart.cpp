/*
 * Archives a media-list part in the same order both ways: the WORD value and the flag byte, then
 * its media items, then its own media item.
 */
#include "CResMediaListPart.h"

IMPLEMENT_DYNAMIC(CResMediaListPart, CObject)

CResMediaListPart::CResMediaListPart() = default;

CResMediaListPart::~CResMediaListPart() = default;

void CResMediaListPart::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_wValue << BYTE(m_bFlag ? 1 : 0);
    } else {
        BYTE flag;
        ar >> m_wValue >> flag;
        // Only the byte 1 sets the flag; 0, 2 or 255 all load as 0.
        m_bFlag = flag == 1 ? 1 : 0;
    }
    m_MediaItems.Serialize(ar);
    m_MediaItem.Serialize(ar);
}
