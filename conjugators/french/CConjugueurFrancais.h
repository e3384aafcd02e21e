// The French engine: tense tables, verb lists, auxiliary choice, the
// assembly of each person's forms, the endings and spelling rules of the
// three groups, the 52 third-group classes and the participles.
#pragma once

#include "CConjugueurTables.h"

class CConjugueurFrancais : public CConjugueurTables {
public:
    CConjugueurFrancais();

    void EnumereFormesFlechies(CString verbe, CStringArray* formes) override;
    // mode and temps are external positions; choixAuxiliaire 0 forces être,
    // 1 avoir, anything else lets the verb decide. False (an empty result)
    // for a position outside the lists and for a verb that ends in none of
    // -er, -ir, -re (after the message unless options holds 8).
    bool Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire, int choixVariantes,
                  int options) override;
    bool Conjugable(CString verbe) override;
    // Case and accents ignored (CompareSansAccent.h).
    bool EgalSansCasse(CString a, CString b) override;

    static const ConjuTables kTables;

    // Work state of the last conjugation.
    CString m_strRadicalForme;
    CString m_strRadical;
    CString m_strTerminaison;
    CString m_strParticipePasse;
    CString m_strParticipePasseBis;
    CString m_strParticipePresent;
    int m_nIndexTemps = 0;
    int m_nLongueurPronominal = 0;
    bool m_bNousVousPresent = false;
    int m_nGroupe = 0;
    int m_nClasse = 0;
    int m_nIndexDefectif = 0;
    bool m_bTempsSimple = false;
    bool m_bAuxiliaireEtre = false;
    bool m_bEtreOuAvoir = false;
    bool m_bParticipeInvariable = false;
    bool m_bImpersonnel = false;
    bool m_bElisionH = false;
    bool m_bDefectif = false;
    bool m_bTempsCompose = false;

    // Ending of group (1 to 3) in flat tense temps for personne; "" for
    // another group.
    CString Terminaison(int groupe, int temps, int personne);
    int ClasseVerbeIr();
    int ClasseVerbeOir();
    int ClasseVerbeRe();
    void CalculeParticipes();

private:
    void ConstruitPersonne(int personne, int forme, const CString& participe);
    void PrepareForme(int personne);
    void ConstruitFormePersonnelle(int personne, int forme, const CString& participe);
    void ConstruitTempsCompose(int temps, int personne, int forme, const CString& participe);
    void AssembleForme(int personne, int forme, const CString& participe);
    void FiltreDefectif(int personne, int forme);
    void ConstruitFormeNominale(int personne, int forme, const CString& participe);
    void ConstruitImperatif(int personne, int forme);
    void ReglesPremierGroupe(int personne);
    void ReglesTroisiemeGroupe(int personne);
    void FormeVariante(int personne);
    void ChoisitAuxiliaire();
    // True when form forme of personne (built on participe, after a form
    // built on *dernier) is known to repeat an earlier form or to be "...",
    // which the driver would add and VerifiePersonne delete at once: the
    // driver then stops as if it had.
    bool FormeRejetee(int personne, int forme, const CString& participe, const CString* dernier);

    // The form being built becomes "..." (stem "...", ending "").
    void SansForme();
    // Adds the element "..." (type 9) in front of form forme of personne.
    void AjouteNonConjugable(int personne, int forme);
    // The verb (as passed) and auxiliary choice (0, 1 or 2 for any other)
    // of the last successful analysis, while m_bAnalyseValide.
    bool m_bAnalyseValide = false;
    CString m_strVerbeAnalyse;
    int m_nChoixAnalyse = 0;

    bool Pronominal() const { return m_nLongueurPronominal != 0; }
};
