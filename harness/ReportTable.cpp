/*
 * Rebuilds a list control's columns and items from tab-separated report lines, the first line
 * giving the column titles.
 */
#include "ReportTable.h"

void FillReportTable(CListCtrl& list, const CStringArray& lines)
{
    if (lines.GetSize() == 0) return;
    list.DeleteAllItems();
    // Columns are deleted from the left until none remains.
    while (list.DeleteColumn(0)) {
    }
    for (INT_PTR line = 0; line < lines.GetSize(); ++line) {
        const CString& text = lines[line];
        const int item = static_cast<int>(line - 1);
        int field = 0;
        // Only text ending at a tab is a field: "x\ty" gives x alone.
        for (int start = 0, tab = text.Find('\t'); tab >= 0; start = tab + 1, tab = text.Find('\t', start), ++field) {
            const CString cell = text.Mid(start, tab - start);
            if (line == 0)
                list.InsertColumn(field, cell.c_str(), LVCFMT_LEFT, 50);
            else if (field == 0)
                list.InsertItem(item, cell.c_str());
            else
                list.SetItemText(item, field, cell.c_str());
        }
    }
}
