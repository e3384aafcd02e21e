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
