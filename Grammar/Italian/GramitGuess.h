// What the tokenizer adds at its end for the words the lexicon does not
// know: their attributes guessed from their endings, and their spelling
// report (unknown words, and the known wrong forms of WRFORM.TXT).
#pragma once

#include "Types.h"

// 1 while the word being reported has exactly one capital, its first.
extern BYTE g_bCapitalised;

// Completes the records of the unknown words (record byte 2 bit 0x80).
void GramitGuessUnknownWords();
// The position (0-49) of word's longest regular verb ending, infinitive
// its stem with the conjugation's infinitive ending (room for 64 bytes);
// 65535 and the word itself when none fits.
WORD GramitMatchVerbEnding(const char* word, char* infinitive);
// Files the spelling findings of the sentence's unknown words while switch
// 52 is on; 0.
BYTE GramitReportUnknownWords();
// 1 when the lower-case word is a wrong form of WRFORM.TXT's first list
// (g_szCorrection then holds its corrections "[y|z]"), else 0.
short GramitCheckWrongForm(const char* word);

// The two disambiguation passes over the finished table: pass A (forms of
// essere, participles, che, se) with the first free offset of the record
// buffer, which it leaves in g_nWordAttrFree; pass B (word-specific
// re-readings), which reads the last word's index in g_nReadingHint.
void GramitDisambiguateA(short lastWord, WORD attrFree);
void GramitDisambiguateB();
// Rule B1 of pass A for "me", "te", "ce", "ve" before "ne" or an l-clitic:
// reflexive (byte 6 of its record at tokenOffset 'r') when the verb two words
// on has its person; that verb then loses its open object slot.
void GramitCliticPairPerson(short w, WORD tokenOffset);
// A past participle with enclitics read as a second plural imperative when
// its context asks for one.
void GramitImperativeWithClitics(short w);
