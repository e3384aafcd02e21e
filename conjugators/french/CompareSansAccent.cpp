/*
 * Builds a 256-entry fold table once, at static initialisation, and serves both the single-byte
 * fold and the comparison from it, so the two always agree.
 */
#include "CompareSansAccent.h"

#include <array>
#include <cstddef>

namespace {

// Indexed by the unsigned byte; holds the folded byte.
const std::array<unsigned char, 256> kPlis = [] {
    std::array<unsigned char, 256> t{};
    // Identity first, so any byte that no later step names keeps its own value.
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 'a' + 'A');
    auto plie = [&t](int premier, int dernier, char vers) {
        for (int c = premier; c <= dernier; ++c) t[static_cast<size_t>(c)] = static_cast<unsigned char>(vers);
    };
    plie(0xE0, 0xE5, 'A');
    plie(0xC0, 0xC5, 'A');
    plie(0xE7, 0xE7, 'C');
    plie(0xC7, 0xC7, 'C');
    plie(0xE8, 0xEB, 'E');
    plie(0xC8, 0xCB, 'E');
    plie(0xEC, 0xEF, 'I');
    plie(0xCC, 0xCF, 'I');
    plie(0xF1, 0xF1, 'N');
    plie(0xD1, 0xD1, 'N');
    plie(0xF2, 0xF6, 'O');
    plie(0xF8, 0xF8, 'O');
    plie(0xD2, 0xD6, 'O');
    plie(0xD8, 0xD8, 'O');
    plie(0xF9, 0xFC, 'U');
    plie(0xD9, 0xDC, 'U');
    plie(0xFD, 0xFD, 'Y');
    plie(0xFF, 0xFF, 'Y');
    plie(0xDD, 0xDD, 'Y');
    plie(0x9F, 0x9F, 'Y');
    t[0x9C] = 0x8C;  // oe ligature
    t[0xE6] = 0xC6;  // ae ligature
    t[0xF0] = 0xD0;  // eth
    t[0xFE] = 0xDE;  // thorn
    return t;
}();

inline int Pli(char c)
{
    // Returned as a signed char: bytes from 0x80 up come back negative and so compare below every
    // ASCII byte.
    return static_cast<signed char>(kPlis[static_cast<unsigned char>(c)]);
}

}  // namespace

int MajusculeSansAccent(char c)
{
    return Pli(c);
}

int CompareSansAccent(const char* a, const char* b)
{
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        // A text that ends first is smaller unless the other ends with it: "ai" against "ais"
        // stops with a at its end and b on 's', giving -1.
        if (*a == 0) return *b == 0 ? 0 : -1;
        if (*b == 0) return 1;
        const int x = Pli(*a);
        const int y = Pli(*b);
        if (x != y) return x > y ? 1 : -1;
    }
}
