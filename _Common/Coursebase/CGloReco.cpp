/*
 * Builds, resets and archives a speech-recognition record: id, value word, kind, then two texts.
 */
#include "CGloReco.h"

CGloReco::CGloReco() : m_wId(0), m_wValue(RESET_VALUE), m_bKind(0) {}

CGloReco::CGloReco(WORD id) : CGloReco() { m_wId = id; }

void CGloReco::Reset()
{
    m_wId = 0;
    // The value returns to RESET_VALUE rather than zero, as in the constructor.
    m_wValue = RESET_VALUE;
    m_bKind = 0;
    m_strText1.Empty();
    m_strText2.Empty();
}

void CGloReco::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_wId << m_wValue << m_bKind << m_strText1 << m_strText2;
    else
        ar >> m_wId >> m_wValue >> m_bKind >> m_strText1 >> m_strText2;
}
