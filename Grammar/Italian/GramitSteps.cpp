/*
 * Gives the three coded rule passes empty bodies that change nothing.
 */
#include "GramitSteps.h"

void GramitRulePassA() {}

void GramitRulePassB(WORD /*stage*/) {}

void GramitRulePassC() {}
