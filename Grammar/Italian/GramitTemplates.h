// The correction templates: a list of alternatives ("[" alt "|" alt "]")
// whose escapes are expanded against the sentence's word table, then
// stored as the alternatives of the report being built.
#pragma once

#include "Types.h"

// One report while the reporter builds it. Alternatives are staged in the
// error block's free areas and become the error's only when the whole
// report fits; overflow is set when something does not fit.
struct GramitReport {
    short first, last;   // the match's first and last entries (clamped)
    WORD start;          // the error's start (verb escapes may move it)
    WORD length;         // of the text in error; 0 for an insert
    int capitalClass;    // 0, 1 or 2
    BYTE* texts;         // free text area of the block from its next free offset
    DWORD textBase;      // that offset counted from block offset 700
    DWORD textRoom, textUsed;
    BYTE* spans;         // free span area
    DWORD spanRoom, spanCount;
    char* correction;    // the correction part, 1000 bytes
    bool overflow;
};

// 1 when n names an entry of the word table.
bool GramitItemExists(int n);
// The text as written of entry n; "" when there is none.
const char* GramitItemText(int n);

// Expands g_szTemplates (the list and its ']') and stores each alternative
// into report: its text, a span and " \x02[" alt "]," in the correction.
void GramitExpandTemplates(GramitReport& report);

// 0 when the text's first character is not 'A'..'Z', 2 when its second is
// also one, else 1.
int GramitTextCapitalClass(const char* text);
