// The lexicon's text codes turned back into text: 5-bit letters, a verb's
// infinitive from its packed stem, ending codes, the text of an entry from
// its number, and provisional numbers resolved.
#pragma once

#include "Types.h"

// Clears out[0..9], writes count letters (code + 0x60: the accented vowels
// stay 0x7B to 0x7F, code 0 is 0x60) and a NUL.
void GramitUnpackLetters(const BYTE* packed, char* out, short count);
// entry: byte 2 the stem's letter count (at most 24 are written), its
// packed letters from byte 3; bits 0x06 of byte 1 the ending: 0 "rre",
// 2 "ire", 4 "ere", 6 "are".
void GramitInfinitive(const BYTE* entry, char* out);
// In place: 0 last to 'i'; 1 to 'e'; 2 last removed; 3, 4 last removed and
// the new last to 'i', 'e'; 5, 6 last to "hi", "he"; 7 to 'a'; 9 to 'o'; 10
// to "oi"; 12 to "ei"; other codes change nothing.
void GramitSetEnding(char* word, short code);
// The text of lexicon entry id (mode 1: its letters after the first four
// only, untranslated) in out (room for 32 bytes); its length. An entry the
// lexicon does not hold whole is the empty word.
short GramitWordFromId(WORD id, char* out, WORD mode);
// A provisional number (64000 to 65535, MINI.DIC record id - 64000) whose
// record is classed 's' or above becomes the number its text looks up to.
void GramitResolveDerivedId(DWORD* id);
