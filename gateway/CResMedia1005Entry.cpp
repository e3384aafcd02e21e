/*
 * Packs the entry's two flags into one byte, followed by the languages.
 */
#include "CResMedia1005Entry.h"

IMPLEMENT_DYNAMIC(CResMedia1005Entry, CObject)

CResMedia1005Entry::CResMedia1005Entry() = default;

CResMedia1005Entry::~CResMedia1005Entry() = default;

void CResMedia1005Entry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << BYTE((m_byHasText ? 1 : 0) | (m_byHasMedia ? 2 : 0));
    } else {
        BYTE flags;
        ar >> flags;
        // Each flag loads as 0 or 1, whatever the other bits of the byte hold.
        m_byHasText = flags & 1;
        m_byHasMedia = (flags >> 1) & 1;
    }
    m_Languages.Serialize(ar);
}
