#include "CListCtrl.h"

#include <algorithm>

CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "SysListView32", "", style, rect, parent, id);
}

int CListCtrl::CellCount() const { return std::max<int>(1, static_cast<int>(m_columns.size())); }

int CListCtrl::InsertColumn(int col, LPCSTR heading, int format, int width, int)
{
    if (col < 0) return -1;
    col = std::min(col, static_cast<int>(m_columns.size()));
    m_columns.insert(m_columns.begin() + col, Column{CString(heading ? heading : ""), width < 0 ? 0 : width, format});
    m_header.m_count = static_cast<int>(m_columns.size());
    return col;
}

BOOL CListCtrl::DeleteColumn(int col)
{
    if (col < 0 || col >= static_cast<int>(m_columns.size())) return FALSE;
    m_columns.erase(m_columns.begin() + col);
    m_header.m_count = static_cast<int>(m_columns.size());
    return TRUE;
}

CString CListCtrl::GetColumnHeading(int col) const
{
    if (col < 0 || col >= static_cast<int>(m_columns.size())) return CString();
    return m_columns[static_cast<size_t>(col)].heading;
}

int CListCtrl::GetColumnWidth(int col) const
{
    if (col < 0 || col >= static_cast<int>(m_columns.size())) return 0;
    return m_columns[static_cast<size_t>(col)].width;
}

int CListCtrl::GetColumnFormat(int col) const
{
    if (col < 0 || col >= static_cast<int>(m_columns.size())) return 0;
    return m_columns[static_cast<size_t>(col)].format;
}

int CListCtrl::InsertItem(int index, LPCSTR text)
{
    if (index < 0) return -1;
    index = std::min(index, static_cast<int>(m_rows.size()));
    std::vector<CString> row(static_cast<size_t>(CellCount()));
    row[0] = text ? text : "";
    m_rows.insert(m_rows.begin() + index, std::move(row));
    return index;
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text)
{
    if (item < 0 || item >= static_cast<int>(m_rows.size()) || subItem < 0 || subItem >= CellCount()) return FALSE;
    auto& row = m_rows[static_cast<size_t>(item)];
    if (row.size() < static_cast<size_t>(CellCount())) row.resize(static_cast<size_t>(CellCount()));
    row[static_cast<size_t>(subItem)] = text ? text : "";
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    if (item < 0 || item >= static_cast<int>(m_rows.size()) || subItem < 0) return CString();
    const auto& row = m_rows[static_cast<size_t>(item)];
    return static_cast<size_t>(subItem) < row.size() ? row[static_cast<size_t>(subItem)] : CString();
}

int CListCtrl::GetItemCount() const { return static_cast<int>(m_rows.size()); }

BOOL CListCtrl::DeleteItem(int item)
{
    if (item < 0 || item >= static_cast<int>(m_rows.size())) return FALSE;
    m_rows.erase(m_rows.begin() + item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    m_rows.clear();
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    const DWORD before = m_extendedStyle;
    m_extendedStyle = style;
    return before;
}
