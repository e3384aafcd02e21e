// The reporter: every finding of a sentence becomes an error of its error
// block from the error description (GramitState.h) the finder filled.
#pragma once

#include "Types.h"

// Files the described error: its text, kind, spans, alternatives and
// message. A report that the filter drops, or that does not fit in the
// block or the 1000-byte work texts, writes nothing; past the block's 100
// errors a report only counts.
void GramitApplyRules();
// GramitApplyRules, then 0.
int GramitReportAndContinue();
// 1 when the report is to be dropped: rule is the group, message the rule
// number, errorText the text in error.
short GramitIsException(BYTE rule, WORD message, const char* errorText);
