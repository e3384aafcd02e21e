/*
 * Archives a phonetics word in one order for both directions: flag byte, both word strings, tagged
 * text, then the media items.
 */
#include "CPhoneticsWord.h"

IMPLEMENT_DYNAMIC(CPhoneticsWord, CObject)

CPhoneticsWord::CPhoneticsWord() = default;

CPhoneticsWord::~CPhoneticsWord() = default;

void CPhoneticsWord::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_byFlag;
    else ar >> m_byFlag;
    // The text is declared first but comes after both word strings in the archive.
    m_FirstWord.Serialize(ar);
    m_SecondWord.Serialize(ar);
    m_Text.Serialize(ar);
    m_Media.Serialize(ar);
}
