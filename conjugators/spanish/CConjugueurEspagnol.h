// The Spanish engine: tense tables, regular endings and haber, the Latin-1
// folding and folded look-up, the sub-group chains over the verb lists,
// the driver (reflexive, third-person, impersonal and defective verbs,
// compound tenses, the reflexive imperative, second participles) and the
// rules of the -ar, -er and -ir sub-groups with their alternative forms.
#pragma once

#include "CConjugueurTables.h"

class CConjugueurEspagnol : public CConjugueurTables {
public:
    CConjugueurEspagnol();

    void EnumereFormesFlechies(CString verbe, CStringArray* formes) override;
    // mode and temps are external positions. False (an empty result) for a
    // position outside the lists and for a verb that ends in none of -ar,
    // -er, -ir once a final "se" is off (after the message unless options
    // holds 8); the information strings then stay as they were.
    bool Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire, int choixVariantes,
                  int options) override;
    // Entry indexTemps of EnumereModesTemps (external order); false and an
    // empty result outside 0 to 23.
    bool ConjugueIndex(CString verbe, int indexTemps, int choixAuxiliaire, int choixVariantes,
                       int options) override;
    bool Conjugable(CString verbe) override;
    // The 24 tenses in external order: mode name, a space, tense name.
    void EnumereModesTemps(CStringArray* modesTemps) override;
    // Case and accents ignored (CompareSansAccent.h).
    bool EgalSansCasse(CString a, CString b) override;

    // Splits a flat index (0-23) into voice 0, mode and tense; returns the
    // tense. Outside 0-23: nothing stored, -1.
    static int DecomposeIndexTemps(int indexTemps, int* voix, int* mode, int* temps);

    // Latin-1 (code page 1252) folding, one byte per character.
    static int SansAccentLatin1(int c);
    static int MinusculeLatin1(int c);
    static int MajusculeLatin1(int c);
    // casse 0 and 2: all small; 1: first kept, the rest small; 3: all
    // capitals; accents removed first unless garderAccents.
    static void ConvertitCasse(CString* s, int casse, bool garderAccents);

    // The regular ending of group 1-3 in flat tense indexTemps for
    // personne; "" for another group or outside the table.
    static CString TerminaisonReguliere(int groupe, int indexTemps, int personne);

    // The folded look-up of m_strVerbe in the first nombre entries of liste.
    bool DansListe(const char* const* liste, int nombre);
    template <std::size_t N>
    bool DansListe(const char* const (&liste)[N])
    {
        return DansListe(liste, static_cast<int>(N));
    }
    int SousGroupeAR();
    int SousGroupeER();
    int SousGroupeIR();

    static const ConjuTables kTables;

    // Work state of the last conjugation.
    CString m_strRadicalTravail;
    CString m_strRadical;
    CString m_strTerminaison;
    CString m_strParticipe;
    CString m_strParticipe2;
    int m_nIndexTemps = 0;
    int m_nGroupe = 0;
    int m_nSousGroupe = 0;
    BYTE m_bPronominal = 0;
    BYTE m_bTempsSimple = 0;
    BYTE m_bDefectif = 0;
    BYTE m_bImpersonnel = 0;
    BYTE m_bTroisiemeSingulier = 0;
    BYTE m_bTroisiemesPersonnes = 0;
    BYTE m_bNousVous = 0;
    BYTE m_bDeuxParticipes = 0;

    // The rules of one simple-tense form (variant variante of personne),
    // on m_strRadicalTravail and m_strTerminaison.
    void IrregulariteAR(int personne, int variante);
    void IrregulariteER(int personne, int variante);
    void IrregulariteIR(int personne, int variante);
    // Stem, ending and m_bNousVous set to the regular ones of personne.
    void PrepareFormeReguliere(int personne);

private:
    void CalculeIndexTemps();
    void CalculeParticipe();
    void ConstruitForme(int personne, int forme, const CString& participe);
    bool TempsDefectif(int personne, int forme);
    void ConstruitTempsCompose(int personne, int forme, const CString& participe);
    void AjoutePronoms(int personne, int forme, const CString& participe);
    void ImperatifPronominal(int personne, int forme);

    void PasDeForme();
    void OrthographeAR();
    void OrthographeERIR();
    void RegleIr(int personne);
    void RegleOir(int personne);
    bool VarianteER(int personne, int variante);
    bool VarianteIR(int personne, int variante);
    // Sets the flags, group, sub-group, stem and participles of m_strVerbe
    // (a final "se" already off); false when it has no group.
    bool AnalyseVerbe();
    // The sub-group has alternative forms in this tense (only simple tenses
    // of -er sub-groups 46, 53, 57, 71 and -ir sub-groups 31 and 48 do).
    bool AutreVariante() const;

    // The verb (as passed) of the last analysis that found a group, while
    // m_bAnalyseValide: the next conjugation of the same verb keeps it.
    CString m_strVerbeAnalyse;
    CStringArray m_astrInformationsAnalyse;   // its information strings
    bool m_bAnalyseValide = false;

    // Tests of the chains and rules on a text: case and accents ignored
    // (exactement: only the case of A to Z).
    bool Est(const CString& s, const char* w);
    bool FinitPar(const CString& s, const char* w);
    bool CommencePar(const CString& s, const char* w);
    static bool FinitExactementPar(const CString& s, const char* w);
};
