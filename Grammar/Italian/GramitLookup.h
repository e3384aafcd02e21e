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

// The stored tail of a PAROLE.DIC code (RESTI.DIC, blocks 0 and 1): its
// bytes and letter count; null when the code (above T[16]) or its place
// lies outside the lexicon.
const BYTE* GramitStoredTail(unsigned code, int& letters, int& bytes);
// The analysis of entry e in ATTRIBUT.TXT and its length; null when
// POINTER.DIC's offsets lie outside it or make it longer than 1024 bytes.
const BYTE* GramitEntryAnalysis(DWORD e, WORD* size);
