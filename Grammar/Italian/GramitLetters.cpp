/*
 * Turns lowercase words into numbers based on 'a', and applies or reverses a byte-chained XOR over
 * buffers. GramitScramble and GramitUnscramble are inverses, each chaining from
 * kGramitScrambleSeed through the previous plain byte.
 */
#include "GramitLetters.h"

#include <cstring>

// Reads four bytes, so word needs four readable ones, and a terminator among them counts as -96:
// 'abc' gives 2*1024 + 3*32 - 96 = 2048.
LONG GramitPrefixKey(const char* word)
{
    const auto at = [word](int i) { return static_cast<LONG>(static_cast<unsigned char>(word[i])); };
    return (at(0) - 97) * 32768 + (at(1) - 96) * 1024 + (at(2) - 96) * 32 + (at(3) - 96);
}

// Five bits per letter, up to 24 letters in 120 bits. 'ab' packs as 0x08 0x80: 'a' is 00001 from
// bit 0 and 'b' is 00010 from bit 5.
void GramitPackLetters(const char* letters, BYTE out[15])
{
    std::memset(out, 0, 15);
    if (!letters) return;
    unsigned bit = 0;  // the next free bit, counted from the first byte's top
    for (int i = 0; letters[i] && i < 24; ++i, bit += 5) {
        const unsigned code = (static_cast<unsigned char>(letters[i]) - 96u) & 0x1F;
        // The five bits span at most two bytes.
        const unsigned byte = bit / 8, shift = bit % 8;
        const unsigned placed = code << (11 - shift);  // within a 16-bit window
        out[byte] |= static_cast<BYTE>(placed >> 8);
        if (byte + 1 < 15) out[byte + 1] |= static_cast<BYTE>(placed & 0xFF);
    }
}

void GramitUnscramble(BYTE* data, int length)
{
    BYTE previous = kGramitScrambleSeed;
    for (int i = 0; i < length; ++i) {
        data[i] = static_cast<BYTE>(data[i] ^ previous);
        previous = data[i];
    }
}

// Each plain byte is XORed with the plain byte before it: c0 = p0 ^ seed, c1 = p1 ^ p0.
void GramitScramble(BYTE* data, int length)
{
    BYTE previous = kGramitScrambleSeed;
    for (int i = 0; i < length; ++i) {
        const BYTE plain = data[i];
        data[i] = static_cast<BYTE>(plain ^ previous);
        previous = plain;
    }
}
