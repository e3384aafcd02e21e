// A list box without display: its lines in order, the first line shown (top
// index), the item and client heights that the presentation sets, and the
// horizontal extent. Lines are kept in the order added (not sorted).
#pragma once

#include "Export.h"

#include <vector>

#include "CString.h"
#include "CWnd.h"

constexpr int LB_ERR = -1;

class VELMORA_EXPORT CListBox : public CWnd {
public:
    CListBox() = default;
    ~CListBox() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The new line's index.
    int AddString(LPCSTR text);
    // The count left; LB_ERR for an index out of range.
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    // The line's length; LB_ERR (text emptied) out of range.
    int GetText(int index, CString& text) const;
    int GetTopIndex() const;
    // LB_ERR out of range.
    int SetTopIndex(int index);
    // Every line has the same height (16 until set).
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, UINT height);
    void SetHorizontalExtent(int extent);
    int GetHorizontalExtent() const;

private:
    std::vector<CString> m_lines;
    int m_top = 0;
    int m_itemHeight = 16;
    int m_extent = 0;
};
