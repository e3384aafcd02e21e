// The engine's own Italian conjugator: one form of a verb given by its
// lemma, from the verb's reading in the lexicon, its table of irregular
// forms in ATTRIBUT.TXT and the regular endings and the forms of essere and
// avere of the built-in texts 600 to 607.
#pragma once

#include "Types.h"

// Mood letters I C N M F P G are the indexes 0 to 6; other values are
// taken as the index itself.
int GramitMoodIndex(int mood);
int GramitMoodLetter(int index);
// Tense codes 0-7 (0 present, 1 first compound, 2 passato remoto, 3
// trapassato remoto, 4 imperfect, 5 trapassato prossimo, 6 future, 7 future
// perfect) and tense indexes (0 present, 1 imperfect, 2 passato remoto, 3
// future; 5 to 8 their compounds); other values stay.
int GramitTenseIndex(int code);
int GramitTenseCode(int index);

// Counted: the first load builds the lists and the two table blocks; the
// free that brings the count to 0 releases them. 0 when memory runs out.
int GramitLoadVerbLists();
void GramitFreeVerbLists();

// Items of the lists (null when out of range or not loaded): the subject
// pronoun n; the form of essere (essere != 0) or avere and the regular
// ending of conjugation 0-2 at the item of a mood index, tense index and
// person 0-5 (form numbers 6 and 7 are person 0 for the endings).
const char* GramitPronoun(int n);
const char* GramitAuxiliaryForm(int essere, int mood, int tense, int person);
const char* GramitRegularEnding(int conjugation, int mood, int tense, int person);
// 1 when the derived table (searched first when not empty) or the table
// holds the form of the mood index, tense index and form number: it then
// replaces the last word of text (after its last blank).
int GramitTableForm(const BYTE* table, const BYTE* derivedTable, char* text, int mood, int tense, int person);

// 1 with the form in out (the auxiliary and a blank before a compound form;
// "(mancante)" for a form the verb lacks), 0 when the lemma has no verb
// reading (out untouched). mood: a letter above, or the number 4 (the
// lemma itself); tense: a code (above 100 read as 0); person 1 to 6. Leaves
// the auxiliary in g_cAuxiliary.
int GramitVerbForm(const char* lemma, char* out, int mood, int tense, int person);
// The whole tense of the last verb conjugated (its stem, prefix and
// auxiliary) as lines into out (room for 600 bytes): "che " before a
// subjunctive line, the subject pronoun of a finite mood, the reflexive
// pronoun when reflexive (an infinitive ends in "si" instead of 'e', a
// participle or gerund is followed by "si"), the form, "\n"; "(mancante)\n"
// for a form the verb lacks. defect: the class letter ('q', 't', 'z', 'p',
// 'i', 's') or 0. Nothing in the engine calls it.
void GramitTenseTable(const BYTE* table, const BYTE* derivedTable, char* out, int conjugation, int mood, int tense,
                      int reflexive, int defect);
