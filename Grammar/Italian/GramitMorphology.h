// The word morphology: a written word read as a listed lemma or as a form
// derived from one (plurals and feminines, participles, verb endings,
// enclitic pronouns, -mente, -abile, numbers). The readings are left in
// g_aWordAnalysis, the other values beside it in GramitState.h.
#pragma once

#include "Types.h"

// Results beside the entry numbers of the lexicon.
inline constexpr LONG kGramitSingleLetter = 10000000;
inline constexpr LONG kGramitAgeWord = 10000001;
inline constexpr LONG kGramitOrdinalWord = 10000002;

// The word in lower case (1252), fewer than 30 characters: the entry number
// of its lemma (plus a derivation's multiple of 0x10000), one of the values
// above, or 16000000. In correction mode a final 'è' may become 'é'.
LONG GramitAnalyseWord(char* word);
// The look-up flag: cleared by each GramitAnalyseWord, set (4 after an
// adjective base, 6 after a noun base) when a derivational suffix that makes
// no word of its own is met on a found base; GramitFilterLookup then refuses
// the word.
extern BYTE g_cLookupFlag;
// A past participle of length letters: 0 not one (the caller goes on), 1
// one (*result its verb's entry or 16000000), 2 in mode 1000 when the verb's
// fourth byte has bit 0x02. mode: 0 plain, 1 with enclitic pronouns, 500
// record only, 1000 a probe of the derivations.
short GramitAnalyseParticiple(char* word, short length, short mode, const char* sourceWord, LONG* result);
// A plural or feminine form of a listed noun or adjective: its entry (plus
// 0x10000 for a feminine read from a masculine noun), or 16000000.
LONG GramitAnalyseInflection(char* word);
