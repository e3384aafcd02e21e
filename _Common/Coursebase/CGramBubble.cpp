/*
 * Keeps one bubble text of a grammar point, keyed by language, point, group and index. Serialize
 * writes the key fields and then the text, and operator< compares the key alone.
 */
#include "CGramBubble.h"

#include <tuple>

CGramBubble::CGramBubble() : m_bLanguage(0), m_wPointId(0), m_bGroup(0), m_bIndex(0)
{
    Reset();
}

CGramBubble::CGramBubble(BYTE language, WORD pointId, BYTE group, BYTE index) : CGramBubble()
{
    m_bLanguage = language;
    m_wPointId = pointId;
    m_bGroup = group;
    m_bIndex = index;
}

void CGramBubble::Reset()
{
    m_bLanguage = 0;
    m_wPointId = 0;
    m_bGroup = 0;
    m_bIndex = 0;
    m_strText.SetMultiByte("", 1252);
}

void CGramBubble::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_bLanguage << m_wPointId << m_bGroup << m_bIndex << m_strText;
    } else {
        ar >> m_bLanguage >> m_wPointId >> m_bGroup >> m_bIndex >> m_strText;
    }
}

bool CGramBubble::operator<(const CGramBubble& other) const
{
    // The text is not compared, so two bubbles with equal keys are equivalent, and an ordered
    // container holds only one of them.
    return std::tie(m_bLanguage, m_wPointId, m_bGroup, m_bIndex) < std::tie(other.m_bLanguage, other.m_wPointId, other.m_bGroup, other.m_bIndex);
}
