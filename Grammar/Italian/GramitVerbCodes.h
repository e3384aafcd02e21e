// The one-byte code of a verb form (high nibble mood and tense, bits 0x0E the
// person) that the morphology leaves beside a reading, and the plain
// lower-case test of its prefix step.
#pragma once

#include "Types.h"

// The morphology's verb-form code (its low byte is used).
extern WORD g_nVerbFormCode;

// From an ending record's fields at tag: tag[2], tag[3] the mood and tense
// letters ("ip" 0x80, "if" 0xE0, "ii" 0xC0, "ir" 0xA0, "cr" 0xF0, "ge" 0x40,
// "cp" 0x60, "ci" 0x50, "im" 0x70; another pair keeps the code), then the
// person digit tag[4] '1'..'7' ORs 14 down to 2.
void GramitSetVerbFormCode(const char* tag);
// In place: code[0] becomes the mood letter, code[1] the person '1'..'8',
// code[2] the tense number; for the nibbles 0x00, 0x90, 0xB0, 0xD0 bytes 0
// and 2 stay.
void GramitDecodeVerbFormCode(BYTE* code);
// 1 when every character lies between 97 and 127 (a-z and the five letter
// codes after them), and for the empty text.
unsigned GramitIsPlainLower(const char* text);

// The acceptance test of a verb reading before the morphology accepts a form
// with enclitic pronouns (the last g_nSuffixMark characters of
// g_szCliticText): mode 1, source a verb text (copied to g_szVerbText) whose
// reading is looked up; any other mode, source the reading. selector: 3 when
// the word's second-last letter is 'l', else 4. 1 accepts.
int GramitVerbTakesClitic(int mode, const void* source, WORD selector);
// Which verb endings the clitic pass tries for word and the ending left
// (0, 1 or 2); sets g_bCliticFlag.
WORD GramitCheckCliticEnding(const char* word, const char* ending);
// 1 when text is base inflected by a code of the current analysis's first
// reading (noun: its byte 1, the hint up by one; adjective: bytes 1, 2, 3,
// the hint 2, 1 or 3); may cut the analysis to that reading.
short GramitMatchInflection(const char* base, const char* text);
// 1 when the verb form linked at *position of readings (the current
// analysis; subjunctive links before it are stepped over, *position moves
// past them) may carry an enclitic pronoun beginning with clitic; an
// indicative present of the second person may be rebuilt as an imperative
// (GramitVerbForm) and compared with text.
WORD GramitImperativeTakesClitic(const BYTE* readings, char clitic, WORD* position, const char* text);
// The lexicon reference of a short form found in the mini dictionary: the
// first byte of the current readings (saved and restored around the call)
// is its kind letter. 'c': text's last letter becomes 'e', *lexiconNumber
// its morphology's result, answer 0xFA00. 'o': *lexiconNumber + 64001 when
// text[3] is 'z', else + 64000. 'p', 'r', 's': text rewritten to its full
// form ('p' last letter 'o', or text[1] 'i' for two letters; 'r' of six
// letters text[5] 'e', text[3] 'h' as it is, text[3] 't' last letter 'o';
// 's' last letter "do", or of four letters text[3] 'a') and looked up into
// *lexiconNumber; any other case *lexiconNumber + 64000. Answers the new
// *lexiconNumber but for 'c'. text has room for one letter more.
DWORD GramitShortFormLemma(DWORD* lexiconNumber, char* text);
