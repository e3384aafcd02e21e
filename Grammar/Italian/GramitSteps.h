// The steps of a sentence's analysis that the driver calls. The tokenizer
// (GramitTokenizer.cpp) finds the sentence's end, splits it and looks its
// words up; until their parts are built the rule files and the coded
// passes stand in here and find nothing.
#pragma once

#include "Types.h"

void GramitTokenize();
// 1 at the rule file's end.
int GramitRunRuleFile();
void GramitRulePassA();
void GramitRulePassB(WORD stage);
void GramitRulePassC();
