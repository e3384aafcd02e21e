// The agreement pass, the last routine of pass B's second stage: object
// marks, the subject of each finite verb, subject-verb agreement (group
// 30), the participle of a compound tense, and the predicate's number
// (group 30) and gender (group 29). It reads the clause pass's published
// state (GramitClauses.h) and the helpers of GramitSubjects.h.
#pragma once

#include "GramitState.h"
#include "Types.h"

// Per word: 0 none; 1 an object or complement of a verb, not a subject; 2
// the object of a verb that takes a predicate; 10 a pronoun after a verb in
// the verb's own person. Cleared by each pass.
extern BYTE g_aObjectMark[kGramitSentenceWords + 2];

// The size of a verb's candidate list; no candidate is added past it.
inline constexpr int kGramitSubjectCandidates = 10;
// The candidates the last subject search found (its list before the
// choice), for tests.
extern short g_nSubjectCandidateCount;
