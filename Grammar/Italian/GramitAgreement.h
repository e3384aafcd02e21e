// Words of a correction made to agree: the form generator's entry (mode 6,
// the one the templates use, makes no form) and the agreement of a word
// with a word-table record.
#pragma once

#include "Types.h"

// Room the form generator's out needs.
inline constexpr int kGramitInflectRoom = 64;
// Mode 1 writes into out a form of word w (its g_aTokenRecord entry, its
// g_aWordLexRef reference) for the target (0x44, 0x48, 0x84, 0x88) and
// returns 1, or returns 0 when it has no form (out then holds the word's
// text, or a pronoun's changed text). Any other mode makes no form and
// returns 0. Every call cuts out where its third character is a grave
// accent (0x60). GramitInflect.cpp.
int GramitInflectWord(short w, BYTE target, int mode, WORD spare, char* out);
// Rewrites the ending of text (a masculine singular noun or adjective the
// lexicon knows, under 32 bytes) to the gender and number of the word-table
// record attr (attr[0] class, attr[2] agreement); 1, or the wanted number
// bits for a class other than 3 and 4.
WORD GramitInflectToAgree(char* text, const BYTE* attr);
