// The Dutch engine of the conjugator framework: infinitives in -en, -ën,
// -aan and -ijn, with "zich ", separable particles, inseparable prefixes,
// hyphenated first parts and verbs read both ways; the strong, mixed and
// irregular verbs by the end of the verb; the compound tenses with
// "hebben", "zijn" and "zullen".
#pragma once

#include <tuple>

#include "CConjugueurTables.h"

class CConjugueurNeerlandais : public CConjugueurTables {
public:
    CConjugueurNeerlandais();

    void EnumereFormesFlechies(CString verbe, CStringArray* formes) override;
    // False, with an empty result, for a mode or tense outside the lists
    // (no message) and for a verb whose ending gives no group (a message
    // unless options holds CONJU_SANS_MESSAGE).
    bool Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire, int choixVariantes,
                  int options) override;
    bool Conjugable(CString verbe) override;

    // Verb analysis (each works on m_strVerbe and the flags).
    void CoupeParticule();
    // The separable particle the verb begins with, nullptr when none
    // (CoupeParticule's search), and whether the verb splits after it.
    static const char* ChercheParticule(const CString& verbe);
    static bool ParticuleAdmise(const CString& verbe, const char* particule);
    void ChercheComposeInseparable();
    void PrefixeInseparable();
    void SuiteHer(const CString& reste);
    CString VerbeNu();
    bool VerbeNuDansListe(const char* const* liste, int n);
    void ListesRadical();
    // The stem flags of a weak verb that no stem list names, by its spelling.
    void RegleRadical();
    bool FinitPar(const char* fin);
    bool FinitParListe(const char* const* liste, int n);
    bool EstDansListeComplete(const char* const* liste, int n);
    bool EstFauxPrefixe();
    // The class of m_strVerbe (110 to 500); sets m_nIrregulier.
    int ClasseVerbe();

    // Past forms and participles of the verb.
    void FormesPassees();
    void PasseFort(CString base1, CString base2, CString voyelleInfinitif, CString voyellePasse,
                   CString voyelleParticipe, CString* passeSingulier, CString* passePluriel, CString* participe);
    void PasseFaible(CString radical, CString baseParticipe, CString* passeSingulier, CString* passePluriel,
                     CString* participe);
    CString PrefixeGe(CString participe);
    CString RemplaceDernierGroupe(CString s, CString ancien, CString nouveau);
    CString GroupeVoyelles(CString s);

    // One form of one person.
    void ConstruitForme(int personne, int variante, int position, const CString& passeSingulier,
                        const CString& passePluriel, const CString& participe);
    void RadicalPresent(int personne);
    void PresentIrregulier(int personne, int variante);
    void OrthographePresent(int personne, int variante);
    void MotsVerbaux(int indexTemps, int personne, int position, const CString& passeSingulier,
                     const CString& passePluriel, const CString& participe);
    void AssembleElements(int personne, int position);
    bool ZullenSansForme();
    void SansForme();

    CString m_strRadicalForme;
    CString m_strRadical;
    CString m_strTerminaison;
    CString m_strPasseSingulier;
    CString m_strPasseSingulierBis;
    CString m_strParticipePresent;
    CString m_strParticule;
    CString m_strPassePluriel;
    CString m_strPassePlurielBis;
    CString m_strParticipePasse;
    CString m_strParticipePasseBis;
    CString m_strPrefixeInseparable;
    CString m_strPrefixeCompose;
    CString m_strPrefixeTrait;
    int m_nIndexTemps = 0;
    int m_nGroupe = 0;
    int m_nSousGroupe = 0;
    int m_nIrregulier = 0;
    bool m_bReflechi = false;
    bool m_bPresentOuImperatif = false;
    bool m_bImpersonnel = false;
    bool m_bParticuleSeparee = false;
    bool m_bComposeInseparable = false;
    bool m_bPrefixeInseparable = false;
    bool m_bAuxiliaireEtre = false;
    bool m_bDeuxLectures = false;
    bool m_bTrait = false;
    bool m_bParticuleTrait = false;  // toe-eigenen: the particle's hyphen
    bool m_bEMuet = false;           // timen: the stem time keeps its mute e
    // her- before a particle or a prefix (heropvoeden: op, herverdelen: ver):
    // the bare verb follows it; a particle takes the ge (heropgevoed).
    CString m_strSuiteHer;
    bool m_bHerParticule = false;
    bool m_bTraitDansMot = false;  // e-mailen: the hyphenated first part stays in the word
    bool m_bTroisiemeSingulierSeul = false;
    bool m_bTroisiemesSeules = false;
    bool m_bDeuxAuxiliaires = false;
    bool m_bVoyelleLongueForte = false;
    bool m_bVoyelleLongueMixte = false;
    bool m_bVoyelleLongueFaible = false;
    bool m_bRedoublePluriel = false;
    bool m_bConsonneDoubleForte = false;
    bool m_bConsonneDoubleFaible = false;

private:
    // Steps of one reading up to the past forms: split, hyphen, prefix,
    // stem lists, auxiliary, group (false and the message when none),
    // class, stem and past forms.
    bool AnalyseLecture(int lecture, int choixAuxiliaire, int choixVariantes, int options);
    // What the analysis of a reading sets, to keep it and take it again.
    auto Etat()
    {
        return std::tie(m_strVerbe, m_strParticule, m_strPrefixeCompose, m_strPrefixeTrait, m_strPrefixeInseparable,
                        m_strRadical, m_strPasseSingulier, m_strPassePluriel, m_strParticipePasse,
                        m_strPasseSingulierBis, m_strPassePlurielBis, m_strParticipePasseBis, m_strParticipePresent,
                        m_nGroupe, m_nSousGroupe, m_nIrregulier, m_bParticuleSeparee, m_bComposeInseparable, m_bTrait,
                        m_bParticuleTrait, m_bEMuet, m_bPrefixeInseparable, m_bImpersonnel, m_bAuxiliaireEtre,
                        m_bTroisiemeSingulierSeul, m_bDeuxAuxiliaires, m_bVoyelleLongueForte, m_bVoyelleLongueMixte,
                        m_bVoyelleLongueFaible, m_bRedoublePluriel, m_bConsonneDoubleForte, m_bConsonneDoubleFaible,
                        m_strSuiteHer, m_bHerParticule, m_bTraitDansMot);
    }
    using EtatLecture = std::tuple<CString, CString, CString, CString, CString, CString, CString, CString, CString,
                                   CString, CString, CString, CString, int, int, int, bool, bool, bool, bool, bool,
                                   bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, CString, bool,
                                   bool>;
    // The forms of person j from one set of past forms, from form position
    // *w on; decale is subtracted from the position to give the variant.
    void GenereFormes(int personne, int* w, int decale, const CString& passeSingulier, const CString& passePluriel,
                      const CString& participe);
    // Adds the single "..." form at the person's next form position.
    void AjouteSansForme(int personne);
    // The weak form that choixVariantes 1 removes, for person p.
    CString FormeFaible(int personne);

    // The analysis of the last conjugation, for the verb and choices of its key.
    EtatLecture m_lectures[2];
    bool m_bAnalyseValide = false;
    CString m_strVerbeAnalyse;
    int m_nAuxiliaireAnalyse = 0;
    int m_nVariantesAnalyse = 0;
};
