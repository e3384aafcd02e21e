/*
 * Keeps a report list's columns, rows of cell texts and per-row image indexes in vectors, with the
 * header's count mirroring the column count. A row takes as many cells as there are columns when
 * it is inserted, and at least one for the label. SetItemText grows an older row when columns were
 * added later. EndLabelEdit passes a finished label edit to the parent as WM_NOTIFY and stores the
 * text through SetItemText only if the parent's answer takes it.
 */
#include "CListCtrl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CFont.h"
#include "CCairoDC.h"

CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "SysListView32", "", style, rect, parent, id);
}

// At least one cell, so a row always has its label cell, even before any column exists.
int CListCtrl::CellCount() const { return std::max<int>(1, static_cast<int>(m_columns.size())); }

int CListCtrl::InsertColumn(int col, LPCSTR heading, int format, int width, int)
{
    if (col < 0) return -1;
    // A column past the end is appended: with two columns, col 5 becomes 2 and 2 is returned.
    col = std::min(col, static_cast<int>(m_columns.size()));
    m_columns.insert(m_columns.begin() + col, Column{CString(heading ? heading : ""), width < 0 ? 0 : width, format});
    // Keeps the header's count equal to the column count; DeleteColumn does the same.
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

int CListCtrl::InsertItem(int index, LPCSTR text) { return InsertItem(index, text, -1); }

int CListCtrl::InsertItem(int index, LPCSTR text, int image)
{
    if (index < 0) return -1;
    index = std::min(index, static_cast<int>(m_rows.size()));
    // The row is sized to the columns that exist now; columns inserted later leave it shorter
    // until SetItemText resizes it.
    std::vector<CString> row(static_cast<size_t>(CellCount()));
    row[0] = text ? text : "";
    m_rows.insert(m_rows.begin() + index, std::move(row));
    // m_images runs parallel to m_rows: each insert and delete touches both at the same index.
    m_images.insert(m_images.begin() + index, image);
    return index;
}

int CListCtrl::GetItemImage(int item) const
{
    if (item < 0 || item >= static_cast<int>(m_images.size())) return -1;
    return m_images[static_cast<size_t>(item)];
}

CImageList* CListCtrl::SetImageList(CImageList* list, int kind)
{
    if (kind != LVSIL_NORMAL && kind != LVSIL_SMALL) return nullptr;
    // kind can only be 0 or 1 here, the two slots of m_imageLists.
    CImageList* const before = m_imageLists[kind];
    m_imageLists[kind] = list;
    return before;
}

CImageList* CListCtrl::GetImageList(int kind) const
{
    return kind == LVSIL_NORMAL || kind == LVSIL_SMALL ? m_imageLists[kind] : nullptr;
}

int CListCtrl::GetStringWidth(LPCSTR text) const
{
    if (!text || !*text) return 0;
    // The dialogs' font: 8 points at 96 dots per inch.
    LOGFONT lf{};
    // A negative height gives the character height: 8 points at 96 dots per inch is 8 × 96 / 72 ≈
    // 10.7, rounded to 11.
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    CFont font;
    font.CreateFontIndirect(&lf);
    // A 1 × 1 device is enough, since only the text extent is measured.
    CCairoDC dc(1, 1);
    dc.SelectObject(&font);
    SIZE size{};
    if (!dc.GetTextExtentPoint32A(text, static_cast<int>(std::strlen(text)), &size)) return 0;
    return size.cx;
}

BOOL CListCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= static_cast<int>(m_columns.size())) return FALSE;
    m_columns[static_cast<size_t>(col)].width = width < 0 ? 0 : width;
    return TRUE;
}

BOOL CListCtrl::EndLabelEdit(int item, LPCSTR text)
{
    if (!(GetStyle() & LVS_EDITLABELS) || item < 0 || item >= static_cast<int>(m_rows.size())) return FALSE;
    // The text is copied so the parent gets a writable, zero-ended buffer; cchTextMax counts the
    // terminator.
    std::string buffer(text ? text : "");
    NMLVDISPINFO info{};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = item;
    // A null pszText tells the parent the edit was cancelled, and the parent is still notified.
    info.item.pszText = text ? buffer.data() : nullptr;
    info.item.cchTextMax = static_cast<int>(buffer.size()) + 1;
    CWnd* parent = GetParent();
    const LRESULT taken =
        parent ? parent->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info)) : 0;
    // Nothing changes unless the parent answers non-zero and the edit was not cancelled.
    if (!taken || !text) return FALSE;
    // The parent may have dropped the row meanwhile.
    return SetItemText(item, 0, text);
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
    // A cell past the end of a short row reads as empty instead of failing.
    return static_cast<size_t>(subItem) < row.size() ? row[static_cast<size_t>(subItem)] : CString();
}

int CListCtrl::GetItemCount() const { return static_cast<int>(m_rows.size()); }

BOOL CListCtrl::DeleteItem(int item)
{
    if (item < 0 || item >= static_cast<int>(m_rows.size())) return FALSE;
    m_rows.erase(m_rows.begin() + item);
    m_images.erase(m_images.begin() + item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    // Columns stay; only the rows and their image indexes go.
    m_rows.clear();
    m_images.clear();
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    const DWORD before = m_extendedStyle;
    m_extendedStyle = style;
    return before;
}
