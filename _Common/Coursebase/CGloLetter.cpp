/*
 * Builds, resets and archives a word-list letter record. The text comes first, then index, first
 * position and last position, in the same order on both sides.
 */
#include "CGloLetter.h"

CGloLetter::CGloLetter() : m_wIndex(0), m_wFirstPosition(0), m_wLastPosition(0) {}

CGloLetter::CGloLetter(WORD index) : m_wIndex(index), m_wFirstPosition(0), m_wLastPosition(0) {}

void CGloLetter::Reset()
{
    m_strText.Empty();
    m_wIndex = 0;
    m_wFirstPosition = 0;
    m_wLastPosition = 0;
}

void CGloLetter::Serialize(CArchive& ar)
{
    // Unlike the other glossary records, the string is written before the numbers.
    if (ar.IsStoring())
        ar << m_strText << m_wIndex << m_wFirstPosition << m_wLastPosition;
    else
        ar >> m_strText >> m_wIndex >> m_wFirstPosition >> m_wLastPosition;
}
