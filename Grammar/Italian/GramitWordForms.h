// Questions the tokenizer and the morphology ask of a word's form: accents
// and elisions as the lexicon's letter codes, foreign letters, plausible
// word starts, known prefixes, allowed repetitions and determiner readings.
#pragma once

#include "Types.h"

// In place: à '{', è and é '|', ì '}', ò '~', ù 127.
void GramitEncodeAccents(char* text);
// For a word whose token (g_pWords + tokenOffset, its length in byte 0)
// ends in an apostrophe: the vowel before it becomes its code, the
// apostrophe is cut.
void GramitEncodeElision(char* text, short tokenOffset);
// î ï → i, ô ö → o, ä → a, ü → u at text[i].
void GramitPlainForeignVowel(char* text, short i);
// 1 when the text holds a character of 128 or above other than the
// Italian and the known foreign vowels.
short GramitHasForeignChar(const char* text);
// 1 when p[0], p[1], p[2] may begin a word by SPELLSI.TXT and SPELLS.TXT.
short GramitPlausibleStart(const char* p);
// 1 for "ex-" or one of the 21 prefixes of TEMPI.TXT followed by at least
// three more characters.
WORD GramitHasKnownPrefix(const char* word);
// 0 for the repetitions Italian allows (via via, piano piano ...), else 1.
short GramitRepeatIsError(const char* word);
// For a determiner-like first reading: 0 keeps it, 1 drops it.
short GramitRejectDeterminerReading(const char* word, short tokenOffset);
