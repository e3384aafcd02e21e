// Italian numbers written as one word, ages and ordinals built on them,
// units of measure and months, and one- or two-digit numbers in words.
#pragma once

#include "Types.h"

// 1 when the word is a cardinal number written as one word.
short GramitIsNumberWord(const char* word);
// The recursive test; cuts text in place. Level 6 billions down to 1 units;
// context 1 free-standing, 2 a multiplier, 3 the unit after a full ten, 4
// the unit after an elided ten.
short GramitCheckNumberPart(char* text, short level, short context);
// 1 when the word without -enne/-enni or -esimo/-esima/-esimi/-esime is made
// of number parts.
short GramitIsNumberStem(const char* word);
// 1 for a unit of measure, its abbreviation, a measure noun or a month.
short GramitIsMeasureOrMonth(const char* word);
// The words of the number the digits give (0 to 99); empty above.
void GramitNumberToWords(const char* digits, char* out);
