// The rules of the clause pass over the clauses that GramitSegmentClauses
// made: a missing comma after an opening subordinate (2615), main clauses
// in incoherent tenses (2616), a main clause in the imperfect subjunctive
// (2652), a sentence of subordinates only (2617), clauses run together
// (2618) and the sequence of tenses (2619 indicative or conditional
// expected, 2620 subjunctive expected) with conjugated proposals.
#pragma once

#include "Types.h"

// Stages 2 and 3 of the clause pass over every segment.
void GramitClauseRules();
// g_szCorrection := "[" the forms of verb w that fit a conditional period
// "]": mode 2 begins with the imperfect subjunctive.
void GramitSubjunctiveAlternatives(int w, int mode);
// Appends to g_szCorrection (cut back to "[") the forms of the infinitive
// in buffer for each code (mood class | tense number), person 1-8 (7: the
// persons 3, 2 and 1; 8: 2 and 1); v is the word whose infinitive it is.
// A form that does not fit is dropped whole.
void GramitTenseAlternatives(int count, const BYTE* codes, int person, char* buffer, int v);
// 1 when word w's lower-case text is one of g_szCorrection's alternatives.
int GramitWordInAlternatives(int w);
