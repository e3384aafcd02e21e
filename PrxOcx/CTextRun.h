// A run of an editor's text in one font and one pair of colours.
#pragma once

#include <cstring>

#include "GdiTypes.h"
#include "Types.h"

struct CTextRun {
    LONG start = 0;
    LONG end = 0;  // inclusive
    LOGFONT font = MakeDefaultFont();
    COLORREF bkColor = 0xFFFFFF;
    COLORREF textColor = 0;

    LONG GetLength() const { return end - start + 1; }
    bool Holds(LONG index) const { return start <= index && index <= end; }
    // Both colours and every font field equal, the face names as strings.
    bool SameAttributes(const CTextRun& other) const;

    static LOGFONT MakeDefaultFont()
    {
        LOGFONT lf{};
        std::strcpy(lf.lfFaceName, "Arial");
        return lf;
    }
};
