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
