/*
 * Builds, resets and archives a translation record. Both branches move the language, then the FN
 * id, then the text, and must keep that order.
 */
#include "CGloFNTranslation.h"

CGloFNTranslation::CGloFNTranslation() : m_bLanguage(0), m_wFNId(0) {}

CGloFNTranslation::CGloFNTranslation(BYTE language, WORD fnId) : m_bLanguage(language), m_wFNId(fnId) {}

void CGloFNTranslation::Reset()
{
    m_bLanguage = 0;
    m_wFNId = 0;
    m_strText.Empty();
}

void CGloFNTranslation::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_bLanguage << m_wFNId << m_strText;
    else
        ar >> m_bLanguage >> m_wFNId >> m_strText;
}
