// A report-view list control without display: header columns (heading,
// width, alignment), rows of cells with an image index each, the small-image
// list, and the extended style. With LVS_EDITLABELS the presentation (or a
// test) ends the editing of a label through EndLabelEdit, which asks the
// parent (WM_NOTIFY, LVN_ENDLABELEDIT) whether the new text is taken.
#pragma once

#include "Export.h"

#include <vector>

#include "CString.h"
#include "CWnd.h"

constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVN_FIRST = 0U - 100U;
constexpr UINT LVN_ENDLABELEDIT = LVN_FIRST - 6;

class CImageList;

struct VELMORA_EXPORT LVITEM {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

// What LVN_ENDLABELEDIT's lParam points to: pszText null when the edit was
// cancelled. The parent answers TRUE to take the text.
struct VELMORA_EXPORT NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};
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
    // With its image index.
    int InsertItem(int index, LPCSTR text, int image);
    // The row's image index; -1 out of range or none given.
    int GetItemImage(int item) const;
    // Answers the list before (not owned).
    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;
    // The width in pixels of text in the list's font.
    int GetStringWidth(LPCSTR text) const;
    BOOL SetColumnWidth(int col, int width);

    // The user ended editing item's label with text (null: cancelled): the
    // parent is asked (LVN_ENDLABELEDIT) and, when it answers TRUE and text
    // is not null, the label becomes text. TRUE when taken; FALSE without
    // LVS_EDITLABELS or for an item out of range.
    BOOL EndLabelEdit(int item, LPCSTR text);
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
    std::vector<int> m_images;  // per row
    CImageList* m_imageLists[2] = {nullptr, nullptr};
    DWORD m_extendedStyle = 0;
};
