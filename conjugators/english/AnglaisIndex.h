// Case-blind look-up of a verb in the long tables of an English conjugator
// (irregular verbs, doubling list, alternative forms): the keys sorted once
// under the conjugators' case fold, searched by halves; the first row of the
// table wins among equal keys, as a scan from the top would find it.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "AnglaisLangue.h"

class AnglaisCles {
public:
    AnglaisCles() = default;
    explicit AnglaisCles(std::span<const char* const> cles);
    template <class Ligne>
    explicit AnglaisCles(std::span<const Ligne> lignes)
    {
        std::vector<const char*> cles;
        cles.reserve(lignes.size());
        for (const Ligne& ligne : lignes) cles.push_back(ligne.infinitif);
        Trie(cles);
    }
    // The first row whose key equals mot under the fold; -1 when none.
    int Cherche(const char* mot) const;

private:
    void Trie(const std::vector<const char*>& cles);
    std::vector<std::pair<const char*, int>> m_cles;
};

// The look-ups of one language's tables.
struct AnglaisIndex {
    explicit AnglaisIndex(const AnglaisLangue& langue);
    AnglaisCles irreguliers;
    AnglaisCles redoublements;
    AnglaisCles preteritsBis;
    AnglaisCles participesPassesBis;
    AnglaisCles participesPresentsBis;
};
