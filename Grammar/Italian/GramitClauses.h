// The clause pass of pass B's second stage: the sentence cut into clauses
// (one per finite verb outside brackets, quotes and dashes), each typed
// main, coordinate or subordinate, and the segments that ';' and ':' end;
// then the sentence-structure rules and the sequence of tenses over them
// (GramitTenses.h). The agreement pass reads the published state.
#pragma once

#include "GramitState.h"
#include "Types.h"

inline constexpr int kGramitMaxClauses = 50;
// Openers: a word index below 999; 999 a clause made subordinate by the
// codes of two adjacent verbs; 1000 none; a relative "che" at word w is
// w + 1001.
inline constexpr WORD kGramitOpenerAdjacent = 999;
inline constexpr WORD kGramitOpenerNone = 1000;
inline constexpr WORD kGramitOpenerRelative = 1001;

// Published for the current sentence: the nesting depth of each word (0
// outside any bracket, quote or dash), the finite verb of each clause (a
// word index) in sentence order, their count, each clause's kind ('C' main
// or coordinate, 'S' subordinate, 'T' subordinate of a subordinate, 'R'
// subordinate of a conditional period) and incise flag (a single comma
// after its verb opens the next clause).
extern BYTE g_aWordDepth[kGramitSentenceWords + 2];
extern WORD g_aClauseVerb[kGramitMaxClauses];
extern short g_nClauseCount;
extern char g_aClauseKind[kGramitMaxClauses];
extern BYTE g_aClauseIncise[kGramitMaxClauses];

// The pass's working state: per clause its code (mood class 0x80
// indicative or imperative, 0x40 subjunctive, 0x20 conditional, ORed with
// the verb's tense number), opener, comma flag (a comma before its verb)
// and link flag; the segments (the entry after the ';' or ':' that ended
// the one before, and the index of their last clause); the comma count.
struct GramitClauseSegment {
    short firstEntry;
    short lastClause;
};
extern BYTE g_aClauseCode[kGramitMaxClauses];
extern WORD g_aClauseOpener[kGramitMaxClauses];
extern BYTE g_aClauseComma[kGramitMaxClauses];
extern BYTE g_aClauseLink[kGramitMaxClauses];
extern GramitClauseSegment g_aClauseSegments[kGramitMaxClauses + 1];
extern short g_nClauseSegmentCount;
extern WORD g_nClauseCommaCount;

// Stage 1 alone: depths, clauses, kinds and segments; records nothing.
void GramitSegmentClauses();
// The clause code of verb t (0 when t is no finite verb).
BYTE GramitClauseCode(int t);
