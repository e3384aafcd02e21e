/*
 * Reads or writes one picture's info record: the title first, then its translations.
 */
#include "CResPicturesEntry.h"

IMPLEMENT_DYNAMIC(CResPicturesEntry, CObject)

CResPicturesEntry::CResPicturesEntry() = default;

CResPicturesEntry::~CResPicturesEntry() = default;

void CResPicturesEntry::Serialize(CArchive& ar)
{
    m_Title.Serialize(ar);
    m_Translations.Serialize(ar);
}
