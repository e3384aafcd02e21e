/*
 * Archives a grammar exercise part as its tagged text followed by its list of tagged texts.
 */
#include "CGrammarExercisePart.h"

IMPLEMENT_DYNAMIC(CGrammarExercisePart, CObject)

CGrammarExercisePart::CGrammarExercisePart() = default;

CGrammarExercisePart::~CGrammarExercisePart() = default;

void CGrammarExercisePart::Serialize(CArchive& ar)
{
    m_Text.Serialize(ar);
    m_Texts.Serialize(ar);
}
