// The British English conjugator (VerbsEnglish), and the engine of the
// American one: every tense is built from the verb's principal forms (third
// person singular, preterite, past participle, -ing form, each with an
// alternative) with pronouns, auxiliaries and the rules of weather,
// third-person, stative, modal and reflexive verbs. The tables come from an
// AnglaisLangue; CConjugueurAmericain hands its own.
#pragma once

#include "AnglaisLangue.h"
#include "CConjugueurTables.h"

class CConjugueurAnglais : public CConjugueurTables {
public:
    CConjugueurAnglais();

    void EnumereFormesFlechies(CString verbe, CStringArray* formes) override;
    // False with an empty result for a mode or tense outside the lists; else
    // true: every word is conjugated, as a regular verb when no table has it.
    bool Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire, int choixVariantes,
                  int options) override;
    // Always true.
    bool Conjugable(CString verbe) override;

    const AnglaisLangue& Langue() const { return m_langue; }

    // The regular -ed and -ing forms of verbe by the spelling rules (the
    // doubling list of the language), and the third person singular of the
    // simple present.
    CString FormeEnEd(const CString& verbe);
    CString FormeEnIng(const CString& verbe);

    CString m_strForme;
    CString m_strInfinitif;
    CString m_strPreterit;
    CString m_strParticipePasse;
    CString m_strParticipePresent;
    CString m_strPreteritBis;
    CString m_strParticipePasseBis;
    CString m_strParticipePresentBis;
    CString m_strParticule;
    int m_nIndexTemps = 0;
    BYTE m_bPresentOuPreterit = 0;
    BYTE m_bReflechi = 0;
    BYTE m_bImpersonnel = 0;
    BYTE m_bMeteo = 0;
    BYTE m_bVerbeEtat = 0;
    BYTE m_bSansProgressif = 0;
    BYTE m_bSansFutur = 0;
    BYTE m_bRegulier = 0;
    BYTE m_bRedoublement = 0;
    BYTE m_bModal = 0;
    BYTE m_bTroisiemesPersonnes = 0;

protected:
    explicit CConjugueurAnglais(const AnglaisLangue& langue);

private:
    void CalculeIndexTemps();
    void CalculeFormes();
    // The alternative of the verb in one of the alternative lists; "" when
    // variants 1 is chosen or the verb has no row.
    CString CherchePreteritBis();
    CString ChercheParticipePasseBis();
    void ConstruitForme(int personne, int forme, const CString& participe, const CString& preterit,
                        const CString& participePresent);
    void TroisiemePersonne(int personne);
    void AjouteAuxiliaires(int indexTemps, int personne, int forme, const CString& participe,
                           const CString& preterit, const CString& participePresent);
    CString FormeEnEd(const CString& verbe, bool redoublement);
    CString FormeEnIng(const CString& verbe, bool redoublement);
    bool RegleEtat(int personne, int forme);
    void AjoutePronom(int personne, int forme);
    // Builds form o of the person and checks it with VerifiePersonne; o moves
    // on when the form stays.
    void ConstruitPersonne(int personne, int& o, const CString& participe, const CString& preterit,
                           const CString& participePresent);
    bool DansListe(std::span<const char* const> liste);

    const AnglaisLangue& m_langue;
    // The verb and the choice of variants that the flags and principal forms
    // were last computed for.
    CString m_strVerbeCle;
    int m_nVariantesCle = 0;
    bool m_bCleValide = false;
};
