#include "GramitSteps.h"

#include "GramitDriver.h"
#include "GramitRules.h"
#include "GramitState.h"

void GramitTokenize()
{
    g_nRule7Count = 0;
    g_nLastToken = -1;
    GramitResetWordTable();
    // The sentence runs to the end-of-text mark.
    DWORD end = g_nSentenceStart;
    while (end < kGramitMaxText + 1 && g_pWorkBuffer[end] != 26 && g_pWorkBuffer[end] != 0) ++end;
    g_nSentenceEnd = end;
    g_nTokenizerOutcome = 0;
}

void GramitRulePassA() {}

void GramitRulePassB(WORD /*stage*/) {}

void GramitRulePassC() {}
