/*
 * Builds, on the first look-up, a sorted index of case-folded entries paired with their positions,
 * then answers each look-up by binary search on the folded key. Indexe runs once through
 * call_once, and both Cherche overloads share the index.
 */
#include "CListeMots.h"

#include <algorithm>

#include "CString.h"
#include "ConjuTexte.h"

namespace {

std::string Plie(const char* mot)
{
    std::string s;
    for (; *mot; ++mot) s += ConjuMinuscule(*mot);
    return s;
}

}  // namespace

CListeMots::CListeMots(const char* const* mots, int nombre, int pas) : m_mots(mots), m_nombre(nombre), m_pas(pas) {}

void CListeMots::Indexe() const
{
    m_index.reserve(static_cast<size_t>(m_nombre));
    for (int i = 0; i < m_nombre; ++i) m_index.emplace_back(Plie(Mot(i)), i);
    // Ties keep the smaller position first: a repeated entry answers its first place.
    std::sort(m_index.begin(), m_index.end());
}

int CListeMots::Cherche(const char* mot) const
{
    if (!mot) return -1;
    // call_once makes concurrent first look-ups build the index only once; later calls just read
    // it.
    std::call_once(m_indexe, [this] { Indexe(); });
    const std::string cle = Plie(mot);
    auto it = std::lower_bound(m_index.begin(), m_index.end(), cle,
                               [](const std::pair<std::string, int>& e, const std::string& c) { return e.first < c; });
    return it != m_index.end() && it->first == cle ? it->second : -1;
}

int CListeMots::Cherche(const CString& mot) const
{
    return Cherche(mot.c_str());
}
