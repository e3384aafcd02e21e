// The relevant-exercise counts as a table in a list control.
#pragma once

#include "CListCtrl.h"
#include "CStringArray.h"

// Line 0 gives the column titles (left-aligned, 50 pixels), each later line
// one item: its first field the label, the others its columns. A field is
// the text up to the next tab; text after the last tab is not used. The
// list is emptied first (items and columns); no line changes nothing.
void FillReportTable(CListCtrl& list, const CStringArray& lines);
