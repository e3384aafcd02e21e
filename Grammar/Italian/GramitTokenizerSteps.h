// The tokenizer's steps, which GramitTokenize runs in turn, and what they
// share. Each leaves g_nTokenizerOutcome; 1 goes on to the next step.
#pragma once

#include "GramitState.h"
#include "Types.h"

// The run of characters the sentence scan hands to the full-stop test
// (61 characters, then up to 59 of a dotted word).
inline constexpr size_t kGramitRunSize = 128;
// The longest word record (its length is one byte).
inline constexpr size_t kGramitLongestWord = 255;

// The blank and the session's extra blank characters (when set).
inline bool GramitIsBlank(BYTE c) { return c == ' ' || (c && (c == g_bBlankChar1 || c == g_bBlankChar2)); }

// Step 1: g_nSentenceEnd; 0 when the tokenizer returns (outcome set, or an
// empty line).
WORD GramitFindSentenceEnd();
// Step 2: the word buffer and the typographic findings; weight is the
// heading weight of step 1. 0 when the sentence is refused (outcome 1).
WORD GramitSplitWords(WORD weight);
// Step 3: an analysis entry and a lexicon reference per word. 0 when the
// sentence is refused (outcome 1).
WORD GramitLookUpWords();
// Files a finding of the tokenizer: phase 0, the span [from, to).
void GramitReportFinding(BYTE rule, WORD check, WORD message, const char* correction, DWORD from, DWORD to);
