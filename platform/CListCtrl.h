// A report-view list control without display: header columns (heading,
// width, alignment), rows of cells, and the extended style.
#pragma once

#include "Export.h"

#include <vector>

#include "CString.h"
#include "CWnd.h"

constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

// The header of a list control: its columns.
class VELMORA_EXPORT CHeaderCtrl {
public:
    int GetItemCount() const { return m_count; }

private:
    friend class CListCtrl;
    int m_count = 0;
};

class VELMORA_EXPORT CListCtrl : public CWnd {
public:
    CListCtrl() = default;
    ~CListCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The new column's index (col clamped to the count); -1 for a negative col.
    int InsertColumn(int col, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int col);
    CHeaderCtrl* GetHeaderCtrl() { return &m_header; }
    // The column's heading, width and format; empty, 0, 0 out of range.
    CString GetColumnHeading(int col) const;
    int GetColumnWidth(int col) const;
    int GetColumnFormat(int col) const;

    // The new row's index (index clamped to the count); -1 for a negative index.
    int InsertItem(int index, LPCSTR text);
    // Cell subItem (0: the label) of a row; FALSE out of range (subItem: the
    // columns, at least one).
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    CString GetItemText(int item, int subItem) const;
    int GetItemCount() const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();

    // Answers the style before.
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const { return m_extendedStyle; }

private:
    struct Column {
        CString heading;
        int width;
        int format;
    };
    int CellCount() const;

    CHeaderCtrl m_header;
    std::vector<Column> m_columns;
    std::vector<std::vector<CString>> m_rows;
    DWORD m_extendedStyle = 0;
};
