/*
 * Stores or loads a riddle clue by serializing its text before its media reference.
 */
#include "CRiddleClue.h"

IMPLEMENT_DYNAMIC(CRiddleClue, CObject)

CRiddleClue::CRiddleClue() = default;

CRiddleClue::~CRiddleClue() = default;

void CRiddleClue::Serialize(CArchive& ar)
{
    m_Text.Serialize(ar);
    m_Media.Serialize(ar);
}
