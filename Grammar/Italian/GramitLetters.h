// The lexicon's letter codes: the key of a word's first four letters, the
// 5-bit packing of letters, and the chained exclusive-or under which the
// container stores its scrambled sub-files.
#pragma once

#include "Types.h"

// Letters 'a'..'z' are codes 1..26; a final accented vowel is one of the
// five extra letters "{|}~" and 127 (à, è or é, ì, ò, ù), codes 27..31; the
// grave accent character (96, code 0) pads words of fewer than four letters.
// K(w) = (w[0] - 97) * 32768 + (w[1] - 96) * 1024 + (w[2] - 96) * 32 + (w[3] - 96).
LONG GramitPrefixKey(const char* word);

// Clears out[15] and packs each character's value minus 96 as a 5-bit code,
// most significant bit first, up to the NUL or 24 characters (15 bytes).
void GramitPackLetters(const char* letters, BYTE out[15]);

// The one-byte value the chaining starts from: a constant of the data, the
// same for the engine and the tools that write the container.
inline constexpr BYTE kGramitScrambleSeed = 0xA7;
// In place: p[i] = c[i] ^ p[i - 1], p[-1] the seed. A length of 0 or less
// does nothing.
void GramitUnscramble(BYTE* data, int length);
// The inverse: c[i] = p[i] ^ p[i - 1].
void GramitScramble(BYTE* data, int length);
