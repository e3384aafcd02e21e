// A table made at compile time from another: the rows of the base less the
// rows removed (each must be there once), then each added row in turn put
// in front of the first row whose key sorts after its own (bytes), so in
// its alphabetical place wherever the base is sorted. N is the row count
// the result must have; anything else stops the compilation.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "AnglaisLangue.h"

namespace anglais_derivation {

constexpr int Compare(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

constexpr const char* Cle(const char* ligne)
{
    return ligne;
}
constexpr const char* Cle(const AnglaisVariante& ligne)
{
    return ligne.infinitif;
}
constexpr const char* Cle(const AnglaisIrregulier& ligne)
{
    return ligne.infinitif;
}

constexpr bool Egales(const char* a, const char* b)
{
    return Compare(a, b) == 0;
}
constexpr bool Egales(const AnglaisVariante& a, const AnglaisVariante& b)
{
    return Egales(a.infinitif, b.infinitif) && Egales(a.forme, b.forme);
}
constexpr bool Egales(const AnglaisIrregulier& a, const AnglaisIrregulier& b)
{
    return Egales(a.infinitif, b.infinitif) && Egales(a.preterit, b.preterit) && Egales(a.participe, b.participe);
}

// Not a constant expression: reaching it stops the compilation.
inline void Echec(const char*) {}

template <std::size_t N, class Ligne>
constexpr std::array<Ligne, N> Derivee(std::span<const Ligne> base, std::span<const Ligne> retires,
                                       std::span<const Ligne> ajoutes)
{
    std::array<Ligne, N> table{};
    std::size_t n = 0;
    for (const Ligne& retire : retires) {
        std::size_t fois = 0;
        for (const Ligne& ligne : base) fois += Egales(ligne, retire) ? 1 : 0;
        if (fois != 1) Echec("a removed row is not in the base once");
    }
    for (const Ligne& ligne : base) {
        bool retiree = false;
        for (const Ligne& retire : retires) retiree = retiree || Egales(ligne, retire);
        if (retiree) continue;
        if (n == N) Echec("more rows than the count");
        table[n++] = ligne;
    }
    for (const Ligne& ajout : ajoutes) {
        if (n == N) Echec("more rows than the count");
        std::size_t place = 0;
        while (place < n && Compare(Cle(table[place]), Cle(ajout)) <= 0) ++place;
        for (std::size_t i = n; i > place; --i) table[i] = table[i - 1];
        table[place] = ajout;
        ++n;
    }
    if (n != N) Echec("fewer rows than the count");
    return table;
}

}  // namespace anglais_derivation

template <std::size_t N, class Ligne, std::size_t B, std::size_t R, std::size_t A>
constexpr std::array<Ligne, N> AnglaisTableDerivee(const Ligne (&base)[B], const Ligne (&retires)[R],
                                                   const Ligne (&ajoutes)[A])
{
    return anglais_derivation::Derivee<N, Ligne>(base, retires, ajoutes);
}

template <std::size_t N, class Ligne, std::size_t B, std::size_t R>
constexpr std::array<Ligne, N> AnglaisTableDerivee(const Ligne (&base)[B], const Ligne (&retires)[R])
{
    return anglais_derivation::Derivee<N, Ligne>(base, retires, {});
}
