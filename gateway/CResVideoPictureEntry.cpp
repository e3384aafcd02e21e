/*
 * Serializes one info record as title, picture reference, then languages; loading reads them in
 * the same order.
 */
#include "CResVideoPictureEntry.h"

IMPLEMENT_DYNAMIC(CResVideoPictureEntry, CObject)

CResVideoPictureEntry::CResVideoPictureEntry() = default;

CResVideoPictureEntry::~CResVideoPictureEntry() = default;

void CResVideoPictureEntry::Serialize(CArchive& ar)
{
    m_Title.Serialize(ar);
    m_Picture.Serialize(ar);
    m_Languages.Serialize(ar);
}
