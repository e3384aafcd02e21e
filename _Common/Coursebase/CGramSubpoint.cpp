/*
 * Holds one grammar subpoint record with id, level and category code. Serialize streams them in
 * that order, and operator< compares ids only.
 */
#include "CGramSubpoint.h"

#include <tuple>

CGramSubpoint::CGramSubpoint() : m_dwId(0), m_bLevel(0), m_dwCategory(0)
{
    Reset();
}

// Only the id is set; level and category stay 0 from Reset.
CGramSubpoint::CGramSubpoint(DWORD id) : CGramSubpoint()
{
    m_dwId = id;
}

void CGramSubpoint::Reset()
{
    m_dwId = 0;
    m_bLevel = 0;
    m_dwCategory = 0;
}

void CGramSubpoint::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dwId << m_bLevel << m_dwCategory;
    } else {
        ar >> m_dwId >> m_bLevel >> m_dwCategory;
    }
}

bool CGramSubpoint::operator<(const CGramSubpoint& other) const
{
    return std::tie(m_dwId) < std::tie(other.m_dwId);
}
