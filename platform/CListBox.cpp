/*
 * Holds a list box's lines in a vector and keeps the top index, item height and horizontal extent
 * as plain fields. DeleteString and ResetContent keep the top index within the lines.
 */
#include "CListBox.h"

#include <algorithm>

CListBox::~CListBox() = default;

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "LISTBOX", "", style, rect, parent, id);
}

int CListBox::AddString(LPCSTR text)
{
    m_lines.emplace_back(text ? text : "");
    return static_cast<int>(m_lines.size()) - 1;
}

int CListBox::DeleteString(UINT index)
{
    if (index >= m_lines.size()) return LB_ERR;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
    // A line removed above the top shifts the top up one, and then the top is clamped to the last
    // line, or to 0 when the list is empty. E.g. with five lines and top 4, deleting index 4
    // leaves top 3.
    if (static_cast<int>(index) < m_top) --m_top;
    m_top = std::max(0, std::min(m_top, static_cast<int>(m_lines.size()) - 1));
    return static_cast<int>(m_lines.size());
}

void CListBox::ResetContent()
{
    m_lines.clear();
    m_top = 0;
}

int CListBox::GetCount() const { return static_cast<int>(m_lines.size()); }

int CListBox::GetText(int index, CString& text) const
{
    if (index < 0 || index >= GetCount()) {
        text.Empty();
        return LB_ERR;
    }
    text = m_lines[static_cast<size_t>(index)];
    return text.GetLength();
}

int CListBox::GetTopIndex() const { return m_top; }

int CListBox::SetTopIndex(int index)
{
    if (index < 0 || index >= GetCount()) return LB_ERR;
    m_top = index;
    return 0;
}

int CListBox::GetItemHeight(int) const { return m_itemHeight; }

int CListBox::SetItemHeight(int, UINT height)
{
    // Heights from 1 to 255 are kept, and the index is ignored since every line shares one height.
    if (height == 0 || height > 255) return LB_ERR;
    m_itemHeight = static_cast<int>(height);
    return 0;
}

void CListBox::SetHorizontalExtent(int extent) { m_extent = extent; }

int CListBox::GetHorizontalExtent() const { return m_extent; }
