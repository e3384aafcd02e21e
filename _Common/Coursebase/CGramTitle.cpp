/*
 * Holds one grammar point title per language, keyed by point id and language byte. Serialize
 * streams the key and then the title.
 */
#include "CGramTitle.h"

#include <tuple>

CGramTitle::CGramTitle() : m_wPointId(0), m_bLanguage(0)
{
    Reset();
}

CGramTitle::CGramTitle(WORD pointId, BYTE language) : CGramTitle()
{
    m_wPointId = pointId;
    m_bLanguage = language;
}

void CGramTitle::Reset()
{
    m_wPointId = 0;
    m_bLanguage = 0;
    m_strTitle.SetMultiByte("", 1252);
}

void CGramTitle::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_wPointId << m_bLanguage << m_strTitle;
    } else {
        ar >> m_wPointId >> m_bLanguage >> m_strTitle;
    }
}

bool CGramTitle::operator<(const CGramTitle& other) const
{
    // The point id comes first, so (7,3) sorts before (8,0); the title is never compared.
    return std::tie(m_wPointId, m_bLanguage) < std::tie(other.m_wPointId, other.m_bLanguage);
}
