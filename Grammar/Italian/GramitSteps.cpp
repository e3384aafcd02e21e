#include "GramitSteps.h"

int GramitRunRuleFile() { return 1; }

void GramitRulePassA() {}

void GramitRulePassB(WORD /*stage*/) {}

void GramitRulePassC() {}
