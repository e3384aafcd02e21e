/*
 * Stores or loads a text-to-text entry in one pass, its text before its values.
 */
#include "CTextToTextEntry.h"

IMPLEMENT_DYNAMIC(CTextToTextEntry, CObject)

CTextToTextEntry::CTextToTextEntry() = default;

CTextToTextEntry::~CTextToTextEntry() = default;

void CTextToTextEntry::Serialize(CArchive& ar)
{
    m_Text.Serialize(ar);
    m_Values.Serialize(ar);
}
