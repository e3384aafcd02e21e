#include "ConjuTexte.h"

#include <array>

namespace {

// The platform's 1252 case mapping, as a table made at its first use, so the
// static objects of the engines may use it while the library starts.
const std::array<unsigned char, 256>& Minuscules()
{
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
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    const auto& minuscules = Minuscules();
    for (;; ++x, ++y) {
        const int cx = minuscules[*x];
        const int cy = minuscules[*y];
        if (cx != cy) return cx < cy ? -1 : 1;
        if (cx == 0) return 0;
    }
}

int ConjuChercheDansListe(const char* mot, const char* const* liste, int n)
{
    for (int i = 0; i < n; ++i)
        if (ConjuEgalSansCasse(mot, liste[i])) return i;
    return -1;
}
