// One item of an editor's word list: a word, a line feed or a break character.
#pragma once

#include "Types.h"

struct CWordItem {
    enum KIND : BYTE { WORD_ITEM = 0, LINE_FEED = 2, BREAK_CHAR = 3 };

    LONG start = 0;  // first character
    LONG end = 0;    // last character, inclusive
    BYTE kind = WORD_ITEM;

    LONG GetLength() const { return end - start + 1; }
    bool Holds(LONG index) const { return start <= index && index <= end; }
};
