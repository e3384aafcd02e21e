// The engine's coded checks run by the rule passes: small numbers written
// in digits, "mica" without a negation, "faccia a faccia", sentence
// openers, "per poco" without "non", repeated "che", "per" and "di", and
// mixed courtesy forms. Each walks the sentence's tokens and reports
// through GramitReportCheck, ending when it answers 1.
#pragma once

#include "Types.h"

// Reports the described error (GramitApplyRules); 1 when the switch of its
// group g_nRuleGroup is 0, so that the rule ends, else 0.
int GramitReportCheck();

// Every token from the second while switch 61 is 1.
void GramitCheckNumbers();
// 1 when token t raises no objection or was reported, 0 when it is a number
// that must stay in digits. report: file it (and keep the run of numbers in
// *run, the last number in *last); direction 0 both ways, 1 only back (from
// a later number), 2 only forward (from an earlier one).
short GramitCheckNumberToken(short t, short report, short direction, short* run, short* last);
void GramitCheckMica();
void GramitCheckRepeatedA();
void GramitCheckSentenceStart();
void GramitCheckPerPoco();
void GramitCheckRepetitions();
void GramitCheckCourtesyForms();
