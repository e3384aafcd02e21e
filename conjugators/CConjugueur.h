// The base of every language engine: the verb, the arguments of the last
// conjugation, the result store with its element operations, the
// information strings, the clean-up passes and the string operations. The
// language operations are pure here; CConjugueurTables answers those that
// come from a language's tables.
#pragma once

#include "CConjuResultat.h"
#include "CString.h"
#include "CStringArray.h"
#include "Types.h"

// Bit flags of the options argument of Conjugue.
enum ConjuOptions : int {
    CONJU_FORMES_FLECHIES = 1,        // keep only the elements of type 0
    CONJU_FACTORISE = 2,              // factor out what alternative forms share
    CONJU_SANS_NON_CONJUGABLES = 4,   // drop every person whose first element is of type 9
    CONJU_SANS_MESSAGE = 8,           // no message box when the verb's group is not found
};

class CConjugueur {
public:
    CConjugueur();
    virtual ~CConjugueur();
    CConjugueur(const CConjugueur&) = delete;
    CConjugueur& operator=(const CConjugueur&) = delete;

    // Language: every inflected form of the verb, merged into formes.
    virtual void EnumereFormesFlechies(CString verbe, CStringArray* formes) = 0;
    // Language: conjugates the tense of flat index indexTemps, voice 0.
    virtual bool ConjugueIndex(CString verbe, int indexTemps, int choixAuxiliaire, int choixVariantes,
                               int options) = 0;
    // Language: empties the result, then builds the persons of the verb in
    // mode and temps (external positions while m_bNumerotationExterne is
    // set) and applies NettoieResultat(options).
    virtual bool Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire,
                          int choixVariantes, int options) = 0;
    virtual bool Conjugable(CString verbe) = 0;

    // Element operations on m_Resultat. Indices compare without sign: a
    // negative index is past the end.
    // A new person is appended when personne is not below the count
    // (whatever its value), a new form likewise; the element goes in at
    // position when that is below the element count, else at the end.
    virtual void AjouteElement(CString texte, int type, int personne, int forme, int position, BYTE espaceApres);
    virtual void AjouteElementFin(CString texte, int type, int personne, int forme, BYTE espaceApres);
    virtual void AjouteElementDebut(CString texte, int type, int personne, int forme, BYTE espaceApres);
    // A new person at personne (appended past the end) holding one new
    // empty form, which is returned; forme has no effect.
    virtual CConjuForme* NouvelleForme(int personne, int forme);
    // A new empty person at personne (appended past the end).
    virtual CConjuPersonne* NouvellePersonne(int personne);
    virtual void SupprimeElement(int personne, int forme, int element);
    virtual CConjuElement* AccesElement(int personne, int forme, int element);
    // The first element of that type in the form; -1 when none.
    virtual int ChercheTypeElement(int type, int personne, int forme);
    // True when the form existed and was deleted, an empty one included.
    virtual bool SupprimeForme(int personne, int forme);
    // True when the person existed and was deleted, one without forms included.
    virtual bool SupprimePersonne(int personne);
    // False when the result was already empty.
    virtual bool VideResultat();
    virtual int NombrePersonnes();
    virtual int NombreFormes(int personne);
    virtual int NombreElements(int personne, int forme);
    virtual CString AccesElementChaine(int personne, int forme, int element);
    // -1 for an element that does not exist.
    virtual int AccesElementType(int personne, int forme, int element);
    // False for an element that does not exist.
    virtual bool AccesElementEspaceApres(int personne, int forme, int element);
    // Same element count and texts equal with case; types and space flags
    // do not count.
    virtual bool CompareFormes(int personne, int forme1, int forme2);
    virtual int NombreInformations();
    // "" when index is outside 0 to count - 1.
    virtual CString AccesInformation(int index);
    virtual int SpecialInformation();

    // Language operations over the language's tables.
    virtual CString GetLangue() = 0;
    virtual void EnumereModesTemps(CStringArray* modesTemps) = 0;
    virtual void EnumereTemps(int mode, CStringArray* temps) = 0;
    virtual void EnumereModes(CStringArray* modes) = 0;
    virtual void EnumereVoix(CStringArray* voix) = 0;
    virtual int NombreTempsMode(int mode) = 0;
    virtual int NombreTemps() = 0;
    virtual int NombreModes() = 0;
    virtual int NombreVoix() = 0;
    virtual int NombreAuxiliaires() = 0;
    virtual CString AccesAuxiliaire(int index) = 0;

    // After a form was added to a person: drops the last form when it
    // repeats an earlier one or holds "..."; a lone form holding a type-9
    // element, or no form at all, becomes the single element "..." of type 9.
    // True when the last form was dropped, and when there is no person.
    virtual bool VerifiePersonne(int personne);
    // The clean-up passes of options: 4, then 2, then 1.
    virtual void NettoieResultat(int options);

    virtual CString NomTemps(int mode, int temps) = 0;
    virtual void ModeTempsInternes(int tempsExterne, int modeExterne, int* tempsInterne, int* modeInterne) = 0;
    virtual int ModeInterne(int modeExterne) = 0;
    virtual int IndexTemps(int mode, int temps) = 0;
    virtual bool EgalSansCasse(CString a, CString b) = 0;

    // s without its first (last) n characters; "" when n is at least its length.
    virtual CString SansDebut(CString s, int n);
    virtual CString SansFin(CString s, int n);
    // s with its last occurrence of c replaced by remplacement.
    virtual CString RemplaceDernier(CString s, char c, CString remplacement) = 0;

    // Removes from each later form of the person what it shares with the
    // first and the neighbouring forms (flag 2).
    void FactorisePersonne(int personne);
    // Deletes every element whose type is not 0 (flag 1).
    void GardeFormesFlechies();

    // The message of a verb whose group cannot be found, unless options
    // holds CONJU_SANS_MESSAGE: "Verbe non conjugable (groupe non defini): "
    // and the verb, with an OK button.
    static void SignaleGroupeNonDefini(const CString& verbe, int options);

    CString m_strVerbe;
    int m_nTemps = 0;
    BYTE m_bNumerotationExterne = 0;
    CConjuResultat m_Resultat;
    CStringArray m_astrInformations;
    int m_nInformationSpeciale = 0;
    int m_nVoix = 0;
    int m_nMode = 0;
    int m_nChoixAuxiliaire = 0;
    int m_nChoixVariantes = 0;

protected:
    CConjuForme* Forme(int personne, int forme) const
    {
        CConjuPersonne* p = m_Resultat.Personne(personne);
        return p ? p->Forme(forme) : nullptr;
    }
    CConjuElement* Element(int personne, int forme, int element) const
    {
        CConjuForme* f = Forme(personne, forme);
        return f ? f->Element(element) : nullptr;
    }
};
