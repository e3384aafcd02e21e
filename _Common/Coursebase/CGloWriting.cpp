/*
 * Holds one glossary writing, an id and its text, which Serialize streams in that order.
 */
#include "CGloWriting.h"

CGloWriting::CGloWriting() : m_wId(0) {}

CGloWriting::CGloWriting(WORD id) : m_wId(id) {}

void CGloWriting::Reset()
{
    m_wId = 0;
    m_strText.Empty();
}

void CGloWriting::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_wId << m_strText;
    else
        ar >> m_wId >> m_strText;
}
