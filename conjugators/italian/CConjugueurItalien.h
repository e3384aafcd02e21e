// The Italian conjugator (code "ITA"): seven modes and 21 tenses, three
// groups with their sub-groups, reflexive verbs, the auxiliaries avere and
// essere, weather, third-person and defective verbs, archaic stems and the
// past participles. The sources are:
//   CConjugueurItalien.cpp           tables, Conjugable, Conjugue, assembly of a form
//   CConjugueurItalienListes.cpp     the word lists and the archaic-stem tables
//   CConjugueurItalienClassement.cpp group, sub-groups, archaic stems, participles
//   CConjugueurItalienFormes.cpp     what every group's form rules share
//   CConjugueurItalienGroupe1.cpp    form rules of group 1 (-are)
//   CConjugueurItalienGroupe2.cpp    form rules of group 2 (-ere, -rre)
//   CConjugueurItalienGroupe3.cpp    form rules of group 3 (-ire)
//   CConjugueurItalienRegles.h       the tenses and persons the form rules name
//   CListeMots.cpp                   look-up of a word list without letter case
#pragma once

#include "CConjugueurTables.h"
#include "CListeMots.h"
#include "ConjuFormesFlechies.h"

class CConjugueurItalien : public CConjugueurTables {
public:
    CConjugueurItalien();

    void EnumereFormesFlechies(CString verbe, CStringArray* formes) override
    {
        ConjuEnumereFormesFlechies<CConjugueurItalien>(verbe, formes);
    }
    bool Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire, int choixVariantes,
                  int options) override;
    // True for a verb in -are, -ere, -rre or -ire, and for a reflexive verb
    // in -arsi, -ersi, -irsi, -rrsi or -orsi (porsi).
    bool Conjugable(CString verbe) override;

    static const ConjuTables kTables;

    // The regular ending of a group (1 to 3) for a flat tense and a person;
    // "" for any other group, tense or person.
    static const char* TerminaisonReguliere(int groupe, int indexTemps, int personne);
    // The ending of the table of -ire without -isc- (group 3 chooses it).
    static const char* TerminaisonSansIsc(int indexTemps, int personne);
    // The form of avere (essere when etre) for a simple flat tense and a
    // person; "" outside the table.
    static const char* FormeAuxiliaire(bool etre, int indexTemps, int personne);

    // The steps of a conjugation, in the order Conjugue calls them; public
    // so that tests can drive one step.
    // Reads the verb (reflexive form, auxiliary, markers, group, sub-group,
    // archaic stem, participles, information strings); false, after the
    // message unless options has CONJU_SANS_MESSAGE, when no group applies.
    bool LitVerbe(int options);
    void CalculeTemps();
    void ChoisitAuxiliaire();
    // The group of m_strVerbe (1, 2 or 3), 0 when none applies.
    int CalculeGroupe();
    int SousGroupeGroupe1();
    bool PrefixeDeFare() const;
    int SousGroupeGroupe2();
    int SousGroupeGroupe3();
    bool EstSansIsc();
    void MarqueArchaique();
    // The first pair of table (old stem, current stem) whose old stem is the
    // base stem puts its current stem in place and flags the verb archaic.
    void RemplaceRadicalArchaique(const CListeMots& table);
    void CalculeParticipe();
    void CalculeParticipe2();
    // Adds alternative form forme of a person; false, adding nothing, for a
    // further form (forme above 0) of a simple tense that does not exist.
    bool GenereForme(int personne, int forme, const CString& participe);
    // m_strRadical + m_strTerminaison holds "...".
    bool FormeContientInexistante() const;
    void PrepareFormePersonne(int personne);
    void ConjugueTempsCompose(int indexTemps, int personne, int forme, const CString& participe);
    void AssembleForme(int personne, int forme, const CString& participe);

    // The form rules: each adjusts m_strRadical and m_strTerminaison of one
    // person, simple tense and variant of its group, or reports that the
    // variant does not exist.
    void FormesGroupe1(int personne, int variante);
    void FormesGroupe2(int personne, int variante);
    void FormesGroupe3(int personne, int variante);
    // What the form rules share.
    void FormeInexistante();
    void PassatoRemotoForte(int personne, int n, const CString& s);

    // Comparisons that ignore letter case: the last letters of the verb or
    // of the base stem, the whole base stem.
    bool VerbeFinitPar(const char* fin) const;
    bool RadicalFinitPar(const char* fin) const;
    bool RadicalEst(const char* radical) const;
    bool SansParticipe() const;
    static bool PrendEssere(const CString& verbe);
    bool DeriveDEssere() const;
    bool SansPassatoRemoto() const;

    CString m_strRadical;
    CString m_strRadicalInfinitif;
    CString m_strTerminaison;
    CString m_strParticipe;
    CString m_strParticipe2;
    int m_nIndexTemps = 0;
    int m_nGroupe = 0;
    int m_nSousGroupe = 0;
    int m_nIndexDefectif = -1;
    bool m_bReflechi = false;
    bool m_bTempsSimple = false;
    bool m_bDefectif = false;
    bool m_bImpersonnel = false;
    bool m_bAuxiliaireEtre = false;
    bool m_bPersonneTuNoi = false;
    bool m_bPersonneEgliNoiEssi = false;
    bool m_bPersonneNoiVoi = false;
    bool m_bPersonneIoEgliEssi = false;
    bool m_bTempsCompose = false;
    bool m_bArchaique = false;
    bool m_bSovrabbondante = false;

private:
    // What LitVerbe read, kept for the next Conjugue of the same verb with
    // the same auxiliary choice; every call starts from it again, so a form
    // rule may change the stems for the rest of its own call only.
    struct Lecture {
        bool valide = false;
        CString verbeDonne;  // the verb as given
        int choixAuxiliaire = 0;
        CString verbe, radical, radicalInfinitif, participe, participe2;
        int groupe = 0, sousGroupe = 0, indexDefectif = -1;
        bool reflechi = false, defectif = false, impersonnel = false, auxiliaireEtre = false, archaique = false,
             sovrabbondante = false;
        bool meteo = false, troisiemePersonne = false, participe2Restreint = false;
        CStringArray informations;
    };
    // Copies the members read into the kept reading (garde) or back.
    void GardeLecture(bool garde);

    Lecture m_lecture;
};
