/*
 * Builds the case-blind look-ups: each key pointer is stored with its row number, stable-sorted
 * under ConjuCompareSansCasse, and searched by halves. The pointers are kept, not the text, so the
 * tables must outlive the keys.
 */
#include "AnglaisIndex.h"

#include <algorithm>

#include "ConjuTexte.h"

AnglaisCles::AnglaisCles(std::span<const char* const> cles)
{
    Trie(std::vector<const char*>(cles.begin(), cles.end()));
}

void AnglaisCles::Trie(const std::vector<const char*>& cles)
{
    m_cles.clear();
    m_cles.reserve(cles.size());
    for (size_t i = 0; i < cles.size(); ++i) m_cles.emplace_back(cles[i], static_cast<int>(i));
    // Stability keeps equal keys in table order, so lower_bound lands on the first such row.
    std::stable_sort(m_cles.begin(), m_cles.end(),
                     [](const auto& a, const auto& b) { return ConjuCompareSansCasse(a.first, b.first) < 0; });
}

int AnglaisCles::Cherche(const char* mot) const
{
    const auto place = std::lower_bound(m_cles.begin(), m_cles.end(), mot, [](const auto& cle, const char* m) {
        return ConjuCompareSansCasse(cle.first, m) < 0;
    });
    // lower_bound gives the first key not below mot; unless it equals mot under the fold, the word
    // is absent.
    if (place == m_cles.end() || ConjuCompareSansCasse(place->first, mot) != 0) return -1;
    return place->second;
}

AnglaisIndex::AnglaisIndex(const AnglaisLangue& langue)
    : irreguliers(langue.irreguliers),
      redoublements(langue.redoublements),
      preteritsBis(langue.preteritsBis),
      participesPassesBis(langue.participesPassesBis),
      participesPresentsBis(langue.participesPresentsBis)
{
}
