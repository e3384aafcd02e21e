/*
 * Stores or loads a word-box item, its text before its word list.
 */
#include "CWordBoxItem.h"

IMPLEMENT_DYNAMIC(CWordBoxItem, CObject)

CWordBoxItem::CWordBoxItem() = default;

CWordBoxItem::~CWordBoxItem() = default;

void CWordBoxItem::Serialize(CArchive& ar)
{
    m_Text.Serialize(ar);
    m_Words.Serialize(ar);
}
