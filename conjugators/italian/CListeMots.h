// A word list of the Italian conjugator, looked up without letter case
// (the fold of ConjuTexte.h) through an index sorted on the first look-up
// (once, whatever the thread). A list of pairs is read with a step of 2: its
// first column is looked up, Mot(i, 1) gives the second.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CString;

class CListeMots {
public:
    CListeMots(const char* const* mots, int nombre, int pas = 1);
    template <std::size_t N>
    explicit CListeMots(const char* const (&mots)[N]) : CListeMots(mots, static_cast<int>(N))
    {
    }
    template <std::size_t N>
    explicit CListeMots(const char* const (&paires)[N][2]) : CListeMots(&paires[0][0], static_cast<int>(N), 2)
    {
    }

    // The position of the first entry equal to mot; -1 when none.
    int Cherche(const char* mot) const;
    int Cherche(const CString& mot) const;
    bool Contient(const CString& mot) const { return Cherche(mot) >= 0; }
    int Nombre() const { return m_nombre; }
    // Column colonne of entry i.
    const char* Mot(int i, int colonne = 0) const { return m_mots[i * m_pas + colonne]; }

private:
    const char* const* m_mots;
    int m_nombre;
    int m_pas;
    void Indexe() const;

    mutable std::once_flag m_indexe;
    mutable std::vector<std::pair<std::string, int>> m_index;  // folded entry, position; sorted, set once
};
