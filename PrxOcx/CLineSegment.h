// One piece of one laid-out line: all in one run and one word item.
#pragma once

#include "GdiTypes.h"
#include "Types.h"

struct CLineSegment {
    LONG start = 0;
    LONG end = 0;  // inclusive
    LOGFONT font{};
    LONG x = 0;  // from the window's left side
    LONG y = 0;  // top of its line from the top of the whole text
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    BYTE kind = 0;  // of its word item
};
