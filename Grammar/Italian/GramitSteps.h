// The steps of a sentence's analysis that the driver calls. Until their
// parts are built they stand in here: the tokenizer takes the rest of the
// text as one sentence without words, the rule files and the coded passes
// find nothing.
#pragma once

#include "Types.h"

void GramitTokenize();
// 1 at the rule file's end.
int GramitRunRuleFile();
void GramitRulePassA();
void GramitRulePassB(WORD stage);
void GramitRulePassC();
