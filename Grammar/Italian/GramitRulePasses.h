// The coded rule passes run around the rule files (GramitSteps.h declares
// the three passes), and what their rules read of a sentence: the tokens
// 0..g_nLastToken with their kinds, signs, word-table entries and lexicon
// references. Every reader is bounded: a token outside the sentence reads
// as kind 0 (255 right after the last), no sign, no entry and no reference,
// and a byte past the word table reads as 0.
#pragma once

#include "Types.h"

// The kind of token t (g_aTokenKind), the sign after it (g_aTokenPunct).
BYTE GramitRuleClass(int t);
BYTE GramitRuleSign(int t);
// Token t's word-table entry; -1 outside the sentence.
short GramitRuleEntry(int t);
// Byte k of token t's attribute record (the word-table copy: 0 the class).
BYTE GramitRuleByte(int t, int k);
// The NUL-ended string at byte k of token t's record, at most room - 1
// bytes, into out; out is "" outside the sentence.
void GramitRuleString(int t, int k, char* out, int room);
// Token t's lower-case text and its text as written; "" outside.
const char* GramitRuleText(int t);
const char* GramitRuleWritten(int t);
// The length field of token t's entry (the text's length); 0 outside.
WORD GramitRuleLength(int t);
// Token t's lexicon reference (16000000 outside).
LONG GramitRuleLexRef(int t);
// 1 when token t is key word n (built-in string 9000 + n); a key word the
// lexicon lacks matches nothing.
int GramitRuleIsKey(int t, int n);
// 1 when token t is an adverb where it stands though read as an adjective:
// prima before di (prima del punto), solo before a conjunction or a
// preposition (necessarie solo se).
int GramitRuleAdverbial(int t);
// The active switch of rule group g.
BYTE GramitRuleSwitch(int g);
// Writes byte 2 (gender and number) of token t's record.
void GramitRuleSetAgreement(int t, BYTE value);

// Pass B's stage-1 rules of other parts of the engine (GramitPronounRules,
// GramitVerbRules, GramitClauses, GramitAgreementRules).
void GramitRuleClitics();
void GramitRuleQualeAgreement();
void GramitRuleDoubleNegation();
void GramitRuleComparative();
void GramitRuleVerbForms();
void GramitClausePass();
void GramitAgreementPass();
