// The tokenizer's context passes over the token table (compound verb forms,
// fixed readings, the choice among the readings of ambiguous tokens) and
// the word-record helpers and clause scans they ask.
#pragma once

#include "Types.h"

// Steps 5 and 6: pass A, pass B, pass A again when pass B asks for it. 0
// when the sentence is refused (the record buffer is full).
WORD GramitRunContextPasses();

// --- Pass A and B ---------------------------------------------------------------
// Set by pass B at the word "sei": pass A runs once more.
extern BYTE g_bRepeatPassA;
void GramitContextPassA();
void GramitContextPassB();
// 0 when the token after t is a noun whose number (record byte 3, bits
// 0x0C) is 4 and t's word ends in 'e', or 8 and it ends in 'i'; else 1.
WORD GramitNextNounMismatch(short t);

// --- Word-record helpers (token w's kind, sign, lexicon number, record) -------
void GramitMakeNoun(short w);
// A 7-byte pronoun record for w at *attrFree (agreement from w - back, from
// w - 1 for 255), unless w is "ogni"; *attrFree moves by 7.
void GramitMakePronoun(short w, BYTE back, WORD* attrFree);
BYTE GramitVowelAgreement(char c);
int GramitIsArticulatedPrep(short w);
int GramitIsClausePunct(short w);
short GramitIsUnaVolta(short w);
BYTE GramitDeterminerNumber(short w);
LONG GramitNumberIdInRange(LONG id);
short GramitVowelMismatch(BYTE gn, char c);
short GramitMasculineReading(short w, short n, short dflt);
short GramitNextIsNonFinite(short w);
short GramitBeforeCheQuanto(short w, short a, short b);
short GramitArticleKind(const char* text, short dflt, short w);
short GramitEndingContradicts(short w);
short GramitCheckFinalVowel(short w);
short GramitFindDeterminer(short w, BYTE* gender, BYTE* number);
short GramitNounNumberHint(short w);
short GramitChooseGenderReading(short w, short sel);
short GramitDeterminerClash(short w, WORD attrOffset);
short GramitIsParticipleAfter(short w);
void GramitPronounToArticle(short w);
void GramitMarkReading(short w, short i, short j);

// --- Lookup helpers ---------------------------------------------------------------
// Mood letter (what 0), person (1), 's'/'n' property (2, g_szScratch[0]
// the second answer) of the nth reading of w.
char GramitReadingProperty(short w, short nth, WORD what);
LONG GramitLookupInfinitive(short w);
LONG GramitLookupAdjusted(const char* text);
LONG GramitFilterLookup(LONG id);
// w as a verb when its neighbours say so; the new free offset.
WORD GramitResolveVerbReading(short w, WORD attrFree);

// --- Clause scans -------------------------------------------------------------------
WORD GramitFiniteVerbAfter(short from, short to);
WORD GramitFiniteVerbBefore(short w0, WORD mode);
BYTE GramitClassAfterPunct(short w, WORD* interrupted);
BYTE GramitClassBeforePunct(short w, WORD* interrupted);
