/*
 * Keeps the state of an editor's caret in fields only: whether it is created, whether it is
 * visible, its height, and a position moved down by an offset.
 */
#include "CEditCaret.h"

void CEditCaret::Create(void* owner, LONG height)
{
    m_pOwner = owner;
    m_Height = height;
    m_Created = true;
    m_Visible = false;
}

void CEditCaret::Destroy()
{
    m_Created = false;
    m_Visible = false;
}

POINT CEditCaret::SetPos(POINT pt)
{
    POINT before = m_Created ? m_Pos : POINT{-1, -1};
    pt.y += m_Offset;
    m_Pos = pt;
    return before;
}

void CEditCaret::SetHeight(LONG height, LONG lineHeight)
{
    // Saved first, because Create leaves the caret hidden.
    const bool visible = m_Visible;
    Destroy();
    Create(m_pOwner, height);
    m_Visible = visible;
    m_Offset = lineHeight - height;
}
