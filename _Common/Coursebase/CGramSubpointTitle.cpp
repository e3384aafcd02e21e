/*
 * Holds one subpoint title per language: the subpoint id and language byte form the key, and the
 * title text follows. Serialize streams the three fields in that order.
 */
#include "CGramSubpointTitle.h"

#include <tuple>

CGramSubpointTitle::CGramSubpointTitle() : m_dwSubpointId(0), m_bLanguage(0)
{
    Reset();
}

CGramSubpointTitle::CGramSubpointTitle(DWORD subpointId, BYTE language) : CGramSubpointTitle()
{
    m_dwSubpointId = subpointId;
    m_bLanguage = language;
}

void CGramSubpointTitle::Reset()
{
    m_dwSubpointId = 0;
    m_bLanguage = 0;
    m_strTitle.SetMultiByte("", 1252);
}

void CGramSubpointTitle::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dwSubpointId << m_bLanguage << m_strTitle;
    } else {
        ar >> m_dwSubpointId >> m_bLanguage >> m_strTitle;
    }
}

bool CGramSubpointTitle::operator<(const CGramSubpointTitle& other) const
{
    // Orders by subpoint first, so all languages of one subpoint sit together; for example,
    // (5001,2) comes before (5002,0).
    return std::tie(m_dwSubpointId, m_bLanguage) < std::tie(other.m_dwSubpointId, other.m_bLanguage);
}
