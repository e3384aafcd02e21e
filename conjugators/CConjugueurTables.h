// A language's tables of modes, tenses, voices and auxiliaries, and the
// language operations of CConjugueur that answer from them, written once
// for every language. A language class derives from CConjugueurTables,
// hands its tables to the constructor, and implements Conjugue, Conjugable
// and EnumereFormesFlechies (ConjuFormesFlechies.h).
#pragma once

#include <span>

#include "CConjugueur.h"

// A row of the external-order table: one per flat tense, sorted by external
// mode; the order of the rows of one external mode is its tense order.
struct ConjuLigneExterne {
    int indexTemps;   // flat tense index
    int modeInterne;
    int modeExterne;
};

struct ConjuTables {
    const char* langue;                          // "ITA"
    std::span<const char* const> modes;          // mode names by internal mode
    std::span<const int> debutsModes;            // first flat index of each internal mode, ascending from 0
    std::span<const char* const> temps;          // tense names by flat index
    std::span<const int> modesInternes;          // mode map: external position -> internal mode
    std::span<const ConjuLigneExterne> ordreExterne;
    std::span<const char* const> voix;
    std::span<const char* const> auxiliaires;

    // True when the tables hang together: a first flat index per mode, each
    // flat index in one row whose internal mode is its own, rows sorted by
    // external mode from 0 with no gap, the mode map within the modes; else
    // false with what is wrong in *erreur.
    bool Verifie(CString* erreur) const;
};

class CConjugueurTables : public CConjugueur {
public:
    // tables must outlive the object (static data of the language).
    explicit CConjugueurTables(const ConjuTables& tables);

    // Conjugates the tense of the row of flat index indexTemps: its external
    // mode and its position there (its internal mode and tense while
    // m_bNumerotationExterne is 0). No such row: false and an empty result.
    bool ConjugueIndex(CString verbe, int indexTemps, int choixAuxiliaire, int choixVariantes,
                       int options) override;

    CString GetLangue() override;
    // One entry per flat tense, in flat order: the mode's name, one space,
    // the tense's name.
    void EnumereModesTemps(CStringArray* modesTemps) override;
    void EnumereTemps(int mode, CStringArray* temps) override;
    void EnumereModes(CStringArray* modes) override;
    void EnumereVoix(CStringArray* voix) override;
    int NombreTempsMode(int mode) override;
    int NombreTemps() override;
    int NombreModes() override;
    int NombreVoix() override;
    int NombreAuxiliaires() override;
    CString AccesAuxiliaire(int index) override;
    // "" for a mode or tense outside the lists.
    CString NomTemps(int mode, int temps) override;
    // Fills nothing for a mode or tense outside the lists.
    void ModeTempsInternes(int tempsExterne, int modeExterne, int* tempsInterne, int* modeInterne) override;
    // -1 outside the list of modes.
    int ModeInterne(int modeExterne) override;
    // 0 for an unknown mode.
    int IndexTemps(int mode, int temps) override;
    // The one case fold (ConjuTexte.h); French and Spanish fold accents too
    // and override it.
    bool EgalSansCasse(CString a, CString b) override;
    CString RemplaceDernier(CString s, char c, CString remplacement) override;

    // Splits a flat index into internal mode and tense; false (nothing
    // filled) outside 0 to NombreTemps() - 1.
    bool DecoupeIndexTemps(int indexTemps, int* mode, int* temps) const;
    // The row of external mode and position; null outside the lists.
    const ConjuLigneExterne* LigneExterne(int modeExterne, int tempsExterne) const;
    // The first steps of a Conjugue: records the arguments, empties the
    // result and sets m_nMode and m_nTemps (mapped from external positions
    // while m_bNumerotationExterne is set). False for a mode or tense
    // outside the lists.
    bool CommenceConjugaison(const CString& verbe, int voix, int mode, int temps, int choixAuxiliaire,
                             int choixVariantes);
    // The index of the first of the n entries of liste that equals mot by
    // EgalSansCasse; -1 when none (or n below 1).
    int ChercheDansListe(const CString& mot, const char* const* liste, int n);
    // m_strVerbe is one of the first n entries of liste (EgalSansCasse).
    bool EstDansListe(const char* const* liste, int n) { return ChercheDansListe(m_strVerbe, liste, n) >= 0; }
    template <std::size_t N>
    bool EstDansListe(const char* const (&liste)[N])
    {
        return EstDansListe(liste, static_cast<int>(N));
    }

    const ConjuTables& Tables() const { return m_tables; }

private:
    const ConjuTables& m_tables;
};
