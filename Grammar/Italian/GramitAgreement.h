// Words of a correction made to agree: the form generator's entry (mode 6,
// the one the templates use, makes no form) and the agreement of a word
// with a word-table record.
#pragma once

#include "Types.h"

// Mode 1 makes a form of word w for the target (not built yet: 0). Any
// other mode makes no form and returns 0; out is only cut where its third
// character is a grave accent (0x60).
int GramitInflectWord(short w, BYTE target, int mode, WORD spare, char* out);
// Rewrites the ending of text (a masculine singular noun or adjective the
// lexicon knows, under 32 bytes) to the gender and number of the word-table
// record attr (attr[0] class, attr[2] agreement); 1, or the wanted number
// bits for a class other than 3 and 4.
WORD GramitInflectToAgree(char* text, const BYTE* attr);
