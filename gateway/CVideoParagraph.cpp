/*
 * Stores or loads a video paragraph, its text first and its translations after.
 */
#include "CVideoParagraph.h"

IMPLEMENT_DYNAMIC(CVideoParagraph, CObject)

CVideoParagraph::CVideoParagraph() = default;

CVideoParagraph::~CVideoParagraph() = default;

void CVideoParagraph::Serialize(CArchive& ar)
{
    m_Text.Serialize(ar);
    m_Translations.Serialize(ar);
}
