/*
 * Folds the conjugators' 1252 texts to small letters through one 256-entry table and uses it to
 * compare texts, test prefixes and suffixes, and search lists. Each function reads every byte
 * through the same table, so all of them agree on which texts are equal.
 */
#include "ConjuTexte.h"

#include <array>
#include <cstring>

namespace {

// The platform's 1252 case mapping, as a table made at its first use, so the
// static objects of the engines may use it while the library starts.
const std::array<unsigned char, 256>& Minuscules()
{
    // The lambda runs once, on the first call. Every later call returns the same table.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<size_t>(c)] = static_cast<unsigned char>(ToLower1252(static_cast<char>(c)));
        return t;
    }();
    return table;
}

}  // namespace

char ConjuMinuscule(char c)
{
    return static_cast<char>(Minuscules()[static_cast<unsigned char>(c)]);
}

int ConjuCompareSansCasse(const char* a, const char* b)
{
    // A null pointer compares as an empty text, so null and "" are equal and both sort before any
    // nonempty text.
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    const auto& minuscules = Minuscules();
    for (;; ++x, ++y) {
        const int cx = minuscules[*x];
        const int cy = minuscules[*y];
        // Bytes are compared as unsigned after folding, so bytes from 0x80 up sort after every
        // ASCII letter.
        if (cx != cy) return cx < cy ? -1 : 1;
        // The two bytes are equal here, so a zero means both texts ended together. A text that is
        // a prefix of the other meets its zero against a nonzero byte above and sorts first.
        if (cx == 0) return 0;
    }
}

namespace {

bool EgauxSur(const char* a, const char* b, std::size_t n)
{
    const auto& minuscules = Minuscules();
    for (std::size_t i = 0; i < n; ++i)
        if (minuscules[static_cast<unsigned char>(a[i])] != minuscules[static_cast<unsigned char>(b[i])]) return false;
    return true;
}

}  // namespace

bool ConjuCommencePar(const CString& s, const char* debut)
{
    const std::size_t n = std::strlen(debut);
    // The length check comes first, so EgauxSur never reads past the end of s.
    return static_cast<std::size_t>(s.GetLength()) >= n && EgauxSur(s.c_str(), debut, n);
}

bool ConjuFinitPar(const CString& s, const char* fin)
{
    const std::size_t n = std::strlen(fin);
    const std::size_t l = static_cast<std::size_t>(s.GetLength());
    // Compares only the last n bytes. For s "travels" and fin "s", l - n is 6.
    return l >= n && EgauxSur(s.c_str() + (l - n), fin, n);
}

int ConjuChercheDansListe(const char* mot, const char* const* liste, int n)
{
    for (int i = 0; i < n; ++i)
        if (ConjuEgalSansCasse(mot, liste[i])) return i;
    return -1;
}
