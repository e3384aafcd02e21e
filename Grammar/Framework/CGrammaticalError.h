// One error a corrector found, and the sentence ranges its analysis delimits.
#pragma once

#include <vector>

#include "CString.h"

struct CGrammaticalError {
    int start = 0;   // offset in the analysed text
    int length = 0;
    int code = 0;    // the adapter's rule class, kind bits or category
    CString message{};
};

// Owned pointers, in the order the adapter found the errors.
using CGrammaticalErrorArray = std::vector<CGrammaticalError*>;

struct SSentenceRange {
    int start = 0;
    int end = 0;  // inclusive
};
using CSentenceRangeArray = std::vector<SSentenceRange>;
