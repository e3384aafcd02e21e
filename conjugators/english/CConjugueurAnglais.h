// The British English conjugator (VerbsEnglish), and the engine of the
// American one: every tense is built from the verb's principal forms (third
// person singular, preterite, past participle, -ing form, each with an
// alternative) with pronouns, auxiliaries and the rules of weather,
// third-person, stative, modal and reflexive verbs. The tables come from an
// AnglaisLangue; CConjugueurAmericain hands its own.
#pragma once

#include <span>
#include <string_view>

#include "AnglaisLangue.h"
#include "CConjugueurTables.h"

class AnglaisCles;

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
    // The words that begin the closed compounds conjugated as their last
    // element (globetrot, carpetbag).
    static std::span<const char* const> PremiersMotsComposes();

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
    // A form or a person being built, kept here until the person is complete
    // and then written into m_Resultat once. Texts view static strings, the
    // principal forms (unchanged during a Conjugue) or the form's own copy
    // of m_strForme.
    struct ElementLocal {
        std::string_view texte;
        int type;
    };
    struct FormeLocale {
        // A form gets at most 9 elements, and 10 when it is built into the
        // "..." form that replaced a dropped one; each end has room for all.
        static constexpr int kMax = 16;
        ElementLocal place[2 * kMax];
        int debut = kMax;
        int fin = kMax;
        CString forme;
        int Nombre() const { return fin - debut; }
        const ElementLocal& Element(int i) const { return place[debut + i]; }
        void Fin(std::string_view texte, int type) { place[fin++] = {texte, type}; }
        void Debut(std::string_view texte, int type) { place[--debut] = {texte, type}; }
        void Vide() { debut = fin = kMax; }
        void Manque()
        {
            Vide();
            Fin("...", teNonConjugable);
        }
    };
    // As ConjuVerifiePersonne reads a person.
    struct PersonneLocale {
        FormeLocale formes[3];
        int n = 0;
        int NombreFormes() const { return n; }
        int NombreElements(int f) const { return formes[f].Nombre(); }
        std::string_view Texte(int f, int e) const { return formes[f].Element(e).texte; }
        int Type(int f, int e) const { return formes[f].Element(e).type; }
        void SupprimeDerniere() { --n; }
        void Manque(int f) { formes[f].Manque(); }
        void AjouteManque() { formes[n++].Manque(); }
    };

    void CalculeIndexTemps();
    void CalculeFormes();
    // Added beside the tables: a verb ending in an irregular verb after a
    // known prefix takes its forms; the doubling rule for verbs not listed.
    void ComposeIrregulier();
    // The first part of a hyphenated compound with its hyphen, "" for any other verb.
    CString DebutCompose(const CString& verbe) const;
    bool RedoublementRegle(const CString& verbe) const;
    // The alternative of the verb in one of the alternative lists (cles is
    // its index); "" when variants 1 is chosen or the verb has no row.
    CString ChercheBis(const AnglaisCles& cles, std::span<const AnglaisVariante> lignes) const;
    // preterit is taken as far as its first null, as a C string.
    void ConstruitForme(FormeLocale& f, int personne, std::string_view participe, const char* preterit,
                        std::string_view participePresent);
    void TroisiemePersonne(int personne);
    void AjouteAuxiliaires(FormeLocale& f, int indexTemps, int personne, std::string_view participe,
                           const char* preterit, std::string_view participePresent);
    CString FormeEnEd(const CString& verbe, bool redoublement);
    CString FormeEnIng(const CString& verbe, bool redoublement);
    bool RegleEtat(FormeLocale& f);
    void AjoutePronom(FormeLocale& f, int personne);
    // Builds form o of the person and checks it as VerifiePersonne does; o
    // moves on when the form stays.
    void ConstruitPersonne(int personne, int& o, std::string_view participe, const char* preterit,
                           std::string_view participePresent);
    // VerifiePersonne over the person being built.
    bool VerifiePersonneLocale();
    void EcritPersonne();
    // m_strForme is mot, by the test made once per verb (infinitif) while it
    // holds the infinitive.
    bool FormeEst(const char* mot, bool infinitif) const;
    bool DansListe(std::span<const char* const> liste);

    const AnglaisLangue& m_langue;
    PersonneLocale m_personne;
    // m_strForme holds m_strInfinitif.
    bool m_bFormeInfinitif = false;
    // Of the infinitive, for the verb of the key below.
    bool m_bInfinitifBe = false;
    bool m_bInfinitifDare = false;
    bool m_bInfinitifNeed = false;
    bool m_bInfinitifPoints = false;
    const AnglaisRegleEtat* m_pRegleEtat = nullptr;
    // The verb and the choice of variants that the flags and principal forms
    // were last computed for.
    CString m_strVerbeCle;
    int m_nVariantesCle = 0;
    bool m_bCleValide = false;
};
