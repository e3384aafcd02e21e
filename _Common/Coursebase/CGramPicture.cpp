/*
 * Holds one picture entry of a grammar point: point id and index as the key and a byte value.
 * Serialize streams them in that order, and operator< ignores the value.
 */
#include "CGramPicture.h"

#include <tuple>

CGramPicture::CGramPicture() : m_wPointId(0), m_bIndex(0), m_bValue(0)
{
    Reset();
}

CGramPicture::CGramPicture(WORD pointId, BYTE index) : CGramPicture()
{
    m_wPointId = pointId;
    m_bIndex = index;
}

void CGramPicture::Reset()
{
    m_wPointId = 0;
    m_bIndex = 0;
    m_bValue = 0;
}

void CGramPicture::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_wPointId << m_bIndex << m_bValue;
    } else {
        ar >> m_wPointId >> m_bIndex >> m_bValue;
    }
}

bool CGramPicture::operator<(const CGramPicture& other) const
{
    return std::tie(m_wPointId, m_bIndex) < std::tie(other.m_wPointId, other.m_bIndex);
}
