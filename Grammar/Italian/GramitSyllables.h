// Italian syllable division and the check of a word the writer divided with
// hyphens.
#pragma once

#include "Types.h"

// Words longer than this (without hyphens) are not divided.
inline constexpr int kGramitMaxDividedWord = 63;

// For the consonant at text[i] and the one after it: i + 1 when the division
// falls after it, i when both go to the next syllable.
short GramitClusterSplit(const char* text, short i);
// The word without its hyphens, a '-' between syllables, into out (room for
// 2 * kGramitMaxDividedWord + 2 bytes); the syllable count, 0 for an empty
// word or one longer than kGramitMaxDividedWord.
short GramitDivideSyllables(const char* word, char* out);
// 1 when every hyphen stands at a division (or there is none); 0 with the
// proposed divisions in g_szCorrection.
short GramitCheckHyphenation(const char* word);
