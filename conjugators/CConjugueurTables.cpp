/*
 * Answers CConjugueur's language operations from a ConjuTables. Each tense has a flat index into
 * temps. The internal numbering splits that index into mode m and an offset from debutsModes[m].
 * The external numbering uses the rows of ordreExterne, grouped by external mode, where a tense is
 * its position inside its group. m_bNumerotationExterne picks the numbering that mode and tense
 * arguments follow, and DecoupeIndexTemps and LigneExterne convert between them, relying on the
 * ordering that Verifie checks.
 */
#include "CConjugueurTables.h"

#include <vector>

#include "ConjuTexte.h"

namespace {

int Taille(auto span)
{
    return static_cast<int>(span.size());
}

}  // namespace

bool ConjuTables::Verifie(CString* erreur) const
{
    // Records the message when a place for it is given, and fails. Verifie stops at the first
    // problem found.
    auto faux = [erreur](const CString& texte) {
        if (erreur) *erreur = texte;
        return false;
    };
    CString t;
    if (!langue || !langue[0]) return faux("no language code");
    if (modes.empty() || debutsModes.size() != modes.size()) return faux("one first flat index per mode");
    if (debutsModes[0] != 0) return faux("mode 0 starts at flat index 0");
    // Starts must rise strictly and stay below the tense count, so each mode has at least one
    // tense. With 12 tenses, starts 0, 6 and 9 give modes of flat indices 0-5, 6-8 and 9-11.
    for (size_t m = 1; m < debutsModes.size(); ++m)
        if (debutsModes[m] <= debutsModes[m - 1] || debutsModes[m] >= Taille(temps)) {
            t.Format("first flat index of mode %d", static_cast<int>(m));
            return faux(t);
        }
    if (ordreExterne.size() != temps.size()) return faux("one external row per flat tense");
    // With as many rows as tenses and no flat index used twice, every flat index gets exactly one
    // row.
    std::vector<bool> vu(temps.size(), false);
    int modeExterne = 0;
    for (size_t r = 0; r < ordreExterne.size(); ++r) {
        const ConjuLigneExterne& ligne = ordreExterne[r];
        t.Format("row %d", static_cast<int>(r));
        if (ligne.indexTemps < 0 || ligne.indexTemps >= Taille(temps) || vu[static_cast<size_t>(ligne.indexTemps)])
            return faux(t + ": flat index missing or twice");
        vu[static_cast<size_t>(ligne.indexTemps)] = true;
        // A row's internal mode is the last mode whose start is at most its flat index. With
        // starts 0, 6 and 9, index 7 is mode 1. The loop ends because mode 0 starts at 0.
        int mode = Taille(debutsModes) - 1;
        while (debutsModes[static_cast<size_t>(mode)] > ligne.indexTemps) --mode;
        if (ligne.modeInterne != mode) return faux(t + ": internal mode is not that of its flat index");
        // Each row keeps the previous external mode or adds one, so after the loop modeExterne is
        // the highest external mode.
        if (r == 0 ? ligne.modeExterne != 0 : ligne.modeExterne != modeExterne && ligne.modeExterne != modeExterne + 1)
            return faux(t + ": external modes not ascending from 0 without a gap");
        modeExterne = ligne.modeExterne;
    }
    if (modesInternes.size() != static_cast<size_t>(modeExterne + 1)) return faux("one mode map entry per external mode");
    for (int m : modesInternes)
        if (m < 0 || m >= Taille(modes)) return faux("mode map outside the modes");
    return true;
}

CConjugueurTables::CConjugueurTables(const ConjuTables& tables) : m_tables(tables) {}

bool CConjugueurTables::ConjugueIndex(CString verbe, int indexTemps, int choixAuxiliaire, int choixVariantes,
                                      int options)
{
    if (!m_bNumerotationExterne) {
        int mode = 0;
        int temps = 0;
        if (!DecoupeIndexTemps(indexTemps, &mode, &temps)) {
            VideResultat();
            return false;
        }
        return Conjugue(std::move(verbe), 0, mode, temps, choixAuxiliaire, choixVariantes, options);
    }
    const auto& lignes = m_tables.ordreExterne;
    int position = 0;
    for (size_t r = 0; r < lignes.size(); ++r) {
        // position counts rows since the last change of external mode. With external modes 0, 0,
        // 1, 1, 1, row 3 is position 1 of mode 1.
        position = r > 0 && lignes[r - 1].modeExterne == lignes[r].modeExterne ? position + 1 : 0;
        if (lignes[r].indexTemps == indexTemps)
            return Conjugue(std::move(verbe), 0, lignes[r].modeExterne, position, choixAuxiliaire, choixVariantes,
                            options);
    }
    VideResultat();
    return false;
}

CString CConjugueurTables::GetLangue()
{
    return m_tables.langue;
}

void CConjugueurTables::EnumereModesTemps(CStringArray* modesTemps)
{
    if (!modesTemps) return;
    modesTemps->RemoveAll();
    for (int f = 0; f < NombreTemps(); ++f) {
        int mode = 0;
        int temps = 0;
        DecoupeIndexTemps(f, &mode, &temps);
        modesTemps->Add(CString(m_tables.modes[static_cast<size_t>(mode)]) + " " + m_tables.temps[static_cast<size_t>(f)]);
    }
}

void CConjugueurTables::EnumereTemps(int mode, CStringArray* temps)
{
    if (!temps) return;
    temps->RemoveAll();
    const int n = NombreTempsMode(mode);
    for (int i = 0; i < n; ++i) temps->Add(NomTemps(mode, i));
}

void CConjugueurTables::EnumereModes(CStringArray* modes)
{
    if (!modes) return;
    modes->RemoveAll();
    const int n = NombreModes();
    for (int i = 0; i < n; ++i) {
        // With external numbering, i is mapped through modesInternes. An unmapped -1 fails the
        // unsigned test and gives an empty name.
        const int interne = m_bNumerotationExterne ? ModeInterne(i) : i;
        modes->Add(static_cast<UINT>(interne) < m_tables.modes.size() ? m_tables.modes[static_cast<size_t>(interne)] : "");
    }
}

void CConjugueurTables::EnumereVoix(CStringArray* voix)
{
    if (!voix) return;
    voix->RemoveAll();
    for (const char* nom : m_tables.voix) voix->Add(nom);
}

int CConjugueurTables::NombreTempsMode(int mode)
{
    if (!m_bNumerotationExterne) {
        if (mode < 0 || mode >= Taille(m_tables.modes)) return 0;
        // A mode's tenses run from its start to the next mode's start, or to the tense count for
        // the last mode. Starts 0, 6 and 9 with 12 tenses give 6, 3 and 3.
        const int fin = mode + 1 < Taille(m_tables.modes) ? m_tables.debutsModes[static_cast<size_t>(mode + 1)]
                                                          : NombreTemps();
        return fin - m_tables.debutsModes[static_cast<size_t>(mode)];
    }
    int n = 0;
    // Each row of that external mode adds one, so an unknown mode gives 0.
    for (const ConjuLigneExterne& ligne : m_tables.ordreExterne) n += ligne.modeExterne == mode;
    return n;
}

int CConjugueurTables::NombreTemps()
{
    return Taille(m_tables.temps);
}

int CConjugueurTables::NombreModes()
{
    if (!m_bNumerotationExterne) return Taille(m_tables.modes);
    int plusGrand = -1;
    for (const ConjuLigneExterne& ligne : m_tables.ordreExterne)
        if (ligne.modeExterne > plusGrand) plusGrand = ligne.modeExterne;
    return plusGrand + 1;
}

int CConjugueurTables::NombreVoix()
{
    return Taille(m_tables.voix);
}

int CConjugueurTables::NombreAuxiliaires()
{
    return Taille(m_tables.auxiliaires);
}

CString CConjugueurTables::AccesAuxiliaire(int index)
{
    if (static_cast<UINT>(index) >= m_tables.auxiliaires.size()) return CString();
    return m_tables.auxiliaires[static_cast<size_t>(index)];
}

CString CConjugueurTables::NomTemps(int mode, int temps)
{
    if (m_bNumerotationExterne) {
        const ConjuLigneExterne* ligne = LigneExterne(mode, temps);
        return ligne ? CString(m_tables.temps[static_cast<size_t>(ligne->indexTemps)]) : CString();
    }
    // An unknown mode has 0 tenses, so any tense fails this test, negative ones included.
    if (static_cast<UINT>(temps) >= static_cast<UINT>(NombreTempsMode(mode))) return CString();
    return m_tables.temps[static_cast<size_t>(IndexTemps(mode, temps))];
}

void CConjugueurTables::ModeTempsInternes(int tempsExterne, int modeExterne, int* tempsInterne, int* modeInterne)
{
    const ConjuLigneExterne* ligne = LigneExterne(modeExterne, tempsExterne);
    if (!ligne) return;
    int mode = 0;
    int temps = 0;
    DecoupeIndexTemps(ligne->indexTemps, &mode, &temps);
    if (tempsInterne) *tempsInterne = temps;
    if (modeInterne) *modeInterne = mode;
}

int CConjugueurTables::ModeInterne(int modeExterne)
{
    if (static_cast<UINT>(modeExterne) >= m_tables.modesInternes.size()) return -1;
    return m_tables.modesInternes[static_cast<size_t>(modeExterne)];
}

int CConjugueurTables::IndexTemps(int mode, int temps)
{
    // temps is not range-checked here. NomTemps checks it before calling.
    if (static_cast<UINT>(mode) >= m_tables.debutsModes.size()) return 0;
    return m_tables.debutsModes[static_cast<size_t>(mode)] + temps;
}

bool CConjugueurTables::EgalSansCasse(CString a, CString b)
{
    return ConjuEgalSansCasse(a, b);
}

CString CConjugueurTables::RemplaceDernier(CString s, char c, CString remplacement)
{
    // RemplaceDernier("parlare", 'e', "o") finds index 6 and gives "parlar" + "o". When c is
    // absent, s comes back unchanged.
    const int i = s.ReverseFind(c);
    if (i < 0) return s;
    return s.Left(i) + remplacement + s.Mid(i + 1);
}

bool CConjugueurTables::DecoupeIndexTemps(int indexTemps, int* mode, int* temps) const
{
    if (indexTemps < 0 || indexTemps >= Taille(m_tables.temps)) return false;
    // Takes the last mode whose start is at most indexTemps. m never goes below 0.
    int m = Taille(m_tables.debutsModes) - 1;
    while (m > 0 && m_tables.debutsModes[static_cast<size_t>(m)] > indexTemps) --m;
    if (mode) *mode = m;
    if (temps) *temps = indexTemps - m_tables.debutsModes[static_cast<size_t>(m)];
    return true;
}

const ConjuLigneExterne* CConjugueurTables::LigneExterne(int modeExterne, int tempsExterne) const
{
    // A negative position is rejected here because it is added to an unsigned row index below.
    if (tempsExterne < 0) return nullptr;
    const auto& lignes = m_tables.ordreExterne;
    // Finds the first row of the external mode, then counts the position from there. The target
    // must still belong to that mode, so groups must be contiguous. With external modes 0, 0, 1,
    // 1, 1, mode 1 position 2 is row 4, and position 3 gives null.
    for (size_t r = 0; r < lignes.size(); ++r) {
        if (lignes[r].modeExterne != modeExterne) continue;
        const size_t cible = r + static_cast<size_t>(tempsExterne);
        if (cible >= lignes.size() || lignes[cible].modeExterne != modeExterne) return nullptr;
        return &lignes[cible];
    }
    return nullptr;
}

bool CConjugueurTables::CommenceConjugaison(const CString& verbe, int voix, int mode, int temps,
                                            int choixAuxiliaire, int choixVariantes)
{
    // The arguments are recorded and the result emptied before any check, so a failed call still
    // leaves them set and the result empty.
    m_strVerbe = verbe;
    m_nVoix = voix;
    m_nChoixAuxiliaire = choixAuxiliaire;
    m_nChoixVariantes = choixVariantes;
    VideResultat();
    if (m_bNumerotationExterne) {
        const ConjuLigneExterne* ligne = LigneExterne(mode, temps);
        if (!ligne) return false;
        // The row's flat index is split into the internal mode and tense, so m_nMode and m_nTemps
        // hold internal numbers on both paths.
        return DecoupeIndexTemps(ligne->indexTemps, &m_nMode, &m_nTemps);
    }
    if (static_cast<UINT>(temps) >= static_cast<UINT>(NombreTempsMode(mode))) return false;
    m_nMode = mode;
    m_nTemps = temps;
    return true;
}

int CConjugueurTables::ChercheDansListe(const CString& mot, const char* const* liste, int n)
{
    // n below 1 runs no iteration and returns -1.
    for (int i = 0; i < n; ++i)
        if (EgalSansCasse(mot, liste[i])) return i;
    return -1;
}
