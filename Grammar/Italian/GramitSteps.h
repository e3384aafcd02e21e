// The steps of a sentence's analysis that the driver calls. Until their
// parts are built they stand in here: the tokenizer takes the rest of the
// text as one sentence without words, the coded passes find nothing. The
// rule files are run by the interpreter (GramitInterpreter.cpp).
#pragma once

#include "Types.h"

void GramitTokenize();
// Runs g_pRuleCode over the word table; 1 at the rule file's end.
int GramitRunRuleFile();
void GramitRulePassA();
void GramitRulePassB(WORD stage);
void GramitRulePassC();
