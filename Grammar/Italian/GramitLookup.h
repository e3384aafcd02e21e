// Look-up of a word in the main lexicon (FIRST3.DAT, PAROLE.DIC, RESTI.DIC,
// POINTER.DIC, ATTRIBUT.TXT) and in MINI.DIC. A word found leaves its
// analysis in g_aWordAnalysis; "not found" is 16000000 and leaves it as it was.
#pragma once

#include "Types.h"

inline constexpr LONG kGramitNotFound = 16000000;

// The entry number of a lower-case word (letters, a final accent code
// "{|}~" or 127), or 16000000; sets g_nMatchedLetters.
LONG GramitLookupWord(const char* word);
// The MINI.DIC record number, or 16000000. In correction mode a final 'è'
// of the word may become 'é' in place.
LONG GramitLookupMiniWord(char* word);
