// The German conjugator (language code "ALL"): six modes, 19 flat tenses,
// verbs analysed for "sich ", separable particles, inseparable prefixes and
// the word lists of AllemandListes.h, classed into conjugation classes 1 to
// 62 and assembled form by form.
#pragma once

#include <string>

#include "CConjugueurTables.h"

class ListeMots;

class CConjugueurAllemand : public CConjugueurTables {
public:
    CConjugueurAllemand();

    void EnumereFormesFlechies(CString verbe, CStringArray* formes) override;
    // choixAuxiliaire: 0 every verb takes "sein", 1 "haben", 2 the lists
    // decide and a verb with two auxiliaries gets both, other values the
    // lists with one auxiliary. choixVariantes: 0 weak rules only, 1 strong
    // classes with regular forms pruned, 2 particles split (and a second,
    // unsplit pass for the verbs with two readings), 4 particles split in
    // every pass, other values strong classes without a split.
    bool Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire, int choixVariantes,
                  int options) override;
    // The last character is "n" (either case).
    bool Conjugable(CString verbe) override;

    // s with the last length(x) characters that end at the last occurrence
    // of x's last character replaced by y when they equal x (case-blind);
    // otherwise s unchanged.
    CString RemplaceDerniereSuite(const CString& s, const CString& x, const CString& y);

    static const ConjuTables kTables;

    CString m_strRadical;
    CString m_strRadicalInfinitif;
    CString m_strTerminaison;
    CString m_strParticipe;
    CString m_strParticipe2;
    CString m_strParticipePresent;
    CString m_strParticule;
    int m_nIndexTemps = 0;
    int m_nGroupe = 0;
    int m_nSousGroupe = 0;
    BYTE m_bReflechi = 0;
    BYTE m_bTempsSimple = 0;
    BYTE m_bImpersonnel = 0;
    BYTE m_bParticuleSeparee = 0;
    BYTE m_bPrefixeInseparable = 0;
    BYTE m_bAuxiliaireEtre = 0;
    BYTE m_bDeuxLectures = 0;
    BYTE m_bReflechiDatif = 0;
    BYTE m_bReciproque = 0;
    BYTE m_bDefectif = 0;
    BYTE m_bImpersonnelEs = 0;
    BYTE m_bSujetEsSie = 0;
    BYTE m_bDeuxAuxiliaires = 0;

    // The list tests: EstDansListe (the verb, from the base class) and
    // EstDansListeComplete (the particle and the verb) against the first n
    // entries of liste, case-blind; EstFauxPrefixe: the verb only looks like
    // it begins with an inseparable prefix.
    bool EstDansListeComplete(const char* const* liste, int n);
    bool EstFauxPrefixe();
    // The remainder after a particle is a verb; particules counts the
    // particles and prefixes already taken off inside the remainder, and
    // courante tells that the particle before it is a common one.
    static bool ResteUnVerbe(const CString& reste, int particules = 0, bool courante = false);
    static bool ParticuleCourante(const char* particule);
    static bool IerenNatif(const CString& verbe);
    static bool EienAccentue(const CString& verbe);
    static CString FrontSoude(const CString& verbe);
    bool SansImperatifCourtD() const;

    // Analysis.
    void SepareParticule();
    void TestePrefixe();
    void ChoisitAuxiliaire();
    int Classe();
    void Participes();
    // The regular form of person p in flat tense f with flag 0 or 1, for the
    // pruning of choixVariantes 1; the result is not touched.
    CString FormeReguliere(int f, int p, int drapeau);

    // Stems and endings.
    static CString TerminaisonReguliere(int groupe, int indexTemps, int personne);
    void PrepareForme(int personne);
    void AppliqueClasse(int personne, int variante);
    void FormeAbsente();
    void RadicalFort(int personne, const char* x, const char* y, const char* z);

    // Assembly. A simple tense's form of a person and variant (its stem
    // and ending already built when construite) and its elements; the
    // elements of the other tenses around principal (MotPrincipal).
    void ConstruitForme(int personne, int variante, int forme, bool construite);
    bool FormeDefective(int personne, int forme);
    void ElementsComposes(int indexTemps, int personne, int forme, const CString& principal);
    void AssembleForme(int personne, int forme);
    void OrthographeSZ(int personne);
    CString ParticipeSZ(const CString& participe) const;
    void SZVersSS(int position);

private:
    // m_strParticule + m_strVerbe of the pass, and the no-form marks of the
    // pass (third persons only, seilspringen/bergsteigen/stammen).
    CString m_strEntier;
    BYTE m_bTroisiemesSeules = 0;
    BYTE m_bTroisiemesSeulesD = 0;
    int m_nVerbeSpecial = 0;
    // m_strVerbe and m_strEntier of the pass under the fold, for the lists.
    std::string m_cleVerbe;
    std::string m_cleEntier;
    // A reading split off a particle of the pairs (kPairesParticules).
    BYTE m_bPaire = 0;

    // What the analysis of one pass leaves, kept for the next conjugation of
    // the same verb with the same choices.
    struct Lecture {
        CString verbe, particule, entier, radicalInfinitif, participe, participe2, participePresent;
        int groupe = 0, sousGroupe = 0, verbeSpecial = 0;
        BYTE particuleSeparee = 0, prefixeInseparable = 0, impersonnel = 0, auxiliaireEtre = 0, defectif = 0,
             impersonnelEs = 0, sujetEsSie = 0, deuxAuxiliaires = 0, troisiemesSeules = 0, troisiemesSeulesD = 0;
    };
    struct Analyse {
        BYTE valide = 0;
        CString verbe;
        int choixAuxiliaire = 0, choixVariantes = 0;
        BYTE tempsSimple = 0, reflechi = 0, reflechiDatif = 0, reciproque = 0, deuxLectures = 0, paire = 0;
        Lecture lectures[2];
    };
    Analyse m_analyses[2];  // for the other tenses, for the simple ones
    void GardeLecture(Lecture& l) const;
    void RestaureLecture(const Lecture& l);

    void ClassePrincipale(int p);
    void ClasseVariante1(int p);
    void ClasseVariante2(int p);
    void ConstruitFormes(int j, int decalage);
    CString MotPrincipal(int f, const CString& participe) const;
    void ConstruitCompose(int j, const CString& principal);
    // MotPrincipal of the pass for each participle.
    CString m_strPrincipal;
    CString m_strPrincipal2;
    bool VarianteAbsente(int personne, int variante);
    void MarqueSansFormes();
    bool SansForme(int j) const;
    void Elague();

    // Tests on the verb (without "sich " and a split particle), the whole
    // verb (particle and verb), the stem; all case-blind.
    bool VerbeFinit(const char* x) const;
    // The verb ends in a word of the list and has at least two letters before it.
    bool FinitListe(const ListeMots& liste) const;
    bool VerbeEst(const char* x) const;
    bool EntierEst(const char* x) const;
    bool RadicalFinit(const char* x) const;
    void EPlus() { m_strTerminaison.Insert(0, 'e'); }
    void TerminaisonMoins(int n) { m_strTerminaison.Delete(0, n); }
};
