/*
 * Archives a text-to-text part: the value (written or read by the archive's direction), then the
 * text, then the entries.
 */
#include "CTextToTextPart.h"

IMPLEMENT_DYNAMIC(CTextToTextPart, CObject)

CTextToTextPart::CTextToTextPart() = default;

CTextToTextPart::~CTextToTextPart() = default;

void CTextToTextPart::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_dwValue;
    else ar >> m_dwValue;
    m_Text.Serialize(ar);
    m_Entries.Serialize(ar);
}
