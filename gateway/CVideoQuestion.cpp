/*
 * Stores or loads a video question: the question, then the first and second answer lists.
 */
#include "CVideoQuestion.h"

IMPLEMENT_DYNAMIC(CVideoQuestion, CObject)

CVideoQuestion::CVideoQuestion() = default;

CVideoQuestion::~CVideoQuestion() = default;

void CVideoQuestion::Serialize(CArchive& ar)
{
    m_Question.Serialize(ar);
    m_FirstAnswers.Serialize(ar);
    m_SecondAnswers.Serialize(ar);
}
