/*
 * Holds one link record in which the source id, item code and target form the key, followed by a
 * value and a type. Serialize streams all five fields in that order, and operator< uses the three
 * key fields.
 */
#include "CGramLink.h"

#include <tuple>

CGramLink::CGramLink() : m_dwSourceId(0), m_dwItem(0), m_dwTarget(0), m_wValue(0), m_bType(0)
{
    Reset();
}

CGramLink::CGramLink(DWORD sourceId, DWORD item, DWORD target) : CGramLink()
{
    m_dwSourceId = sourceId;
    m_dwItem = item;
    m_dwTarget = target;
}

void CGramLink::Reset()
{
    m_dwSourceId = 0;
    m_dwItem = 0;
    m_dwTarget = 0;
    m_wValue = 0;
    m_bType = 0;
}

void CGramLink::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dwSourceId << m_dwItem << m_dwTarget << m_wValue << m_bType;
    } else {
        ar >> m_dwSourceId >> m_dwItem >> m_dwTarget >> m_wValue >> m_bType;
    }
}

bool CGramLink::operator<(const CGramLink& other) const
{
    // Value and type are left out, so links that differ only in them compare equivalent; for
    // example, key (1,2,3) sorts before (1,2,4).
    return std::tie(m_dwSourceId, m_dwItem, m_dwTarget) < std::tie(other.m_dwSourceId, other.m_dwItem, other.m_dwTarget);
}
