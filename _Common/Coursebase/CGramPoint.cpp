/*
 * Holds one grammar point record with id, info byte, flag and text, streamed in that order and
 * ordered by id.
 */
#include "CGramPoint.h"

#include <tuple>

CGramPoint::CGramPoint() : m_wId(0), m_bInfo(0), m_bFlag(0)
{
    Reset();
}

CGramPoint::CGramPoint(WORD id) : CGramPoint()
{
    m_wId = id;
}

void CGramPoint::Reset()
{
    m_wId = 0;
    m_bInfo = 0;
    m_bFlag = 0;
    m_strText.SetMultiByte("", 1252);
}

void CGramPoint::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_wId << m_bInfo << m_bFlag << m_strText;
    } else {
        ar >> m_wId >> m_bInfo >> m_bFlag >> m_strText;
        // Any nonzero flag read from the archive is stored as 1, so after loading the flag is only
        // 0 or 1.
        if (m_bFlag) m_bFlag = 1;
    }
}

bool CGramPoint::operator<(const CGramPoint& other) const
{
    return std::tie(m_wId) < std::tie(other.m_wId);
}
