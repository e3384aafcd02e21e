/*
 * Archives a dictation sentence in one fixed order: its media resource DWORD, then its texts, then
 * its media reference.
 */
#include "CDictationSentence.h"

IMPLEMENT_DYNAMIC(CDictationSentence, CObject)

CDictationSentence::CDictationSentence() = default;

CDictationSentence::~CDictationSentence() = default;

void CDictationSentence::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_dwMediaResource;
    else ar >> m_dwMediaResource;
    m_Parts.Serialize(ar);
    m_Media.Serialize(ar);
}
