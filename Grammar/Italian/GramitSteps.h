// The steps of a sentence's analysis that the driver calls. The tokenizer
// (GramitTokenizer.cpp) finds the sentence's end, splits it and looks its
// words up; the interpreter (GramitInterpreter.cpp) runs the rule files;
// the coded passes (GramitRulePasses.cpp) run the coded rules around them.
#pragma once

#include "Types.h"

void GramitTokenize();
// Runs g_pRuleCode over the word table; 1 at the rule file's end.
int GramitRunRuleFile();
void GramitRulePassA();
void GramitRulePassB(WORD stage);
void GramitRulePassC();
