// The all-forms routine, written once for every language: a language
// class's EnumereFormesFlechies is
//     void EnumereFormesFlechies(CString verbe, CStringArray* formes) override
//     { ConjuEnumereFormesFlechies<CConjugueurItalien>(verbe, formes); }
#pragma once

#include "CConjugueur.h"
#include "ConjuTexte.h"

// Adds to formes every inflected form of verbe in every mode and tense of
// the external lists that formes does not yet hold, compared without case
// (ConjuTexte.h); each goes before the first entry it sorts before, so a
// sorted list stays sorted. Entries already there stay. Each tense is
// conjugated on a new object of class Langue with choixAuxiliaire 2,
// choixVariantes 2 and options 9 (inflected forms only, no message); an
// empty text and "..." are left out. The object it is called on is not
// touched.
template <class Langue>
void ConjuEnumereFormesFlechies(const CString& verbe, CStringArray* formes)
{
    if (!formes) return;
    int nombreModes = 0;
    {
        Langue mesure;
        nombreModes = mesure.NombreModes();
    }
    for (int mode = 0; mode < nombreModes; ++mode) {
        int nombreTemps = 0;
        {
            Langue mesure;
            nombreTemps = mesure.NombreTempsMode(mode);
        }
        for (int temps = 0; temps < nombreTemps; ++temps) {
            Langue langue;
            langue.Conjugue(verbe, 0, mode, temps, 2, 2, CONJU_FORMES_FLECHIES | CONJU_SANS_MESSAGE);
            for (int p = 0; p < langue.NombrePersonnes(); ++p) {
                CConjuPersonne* personne = langue.m_Resultat.Personne(p);
                for (int f = 0; f < personne->NombreFormes(); ++f) {
                    CConjuForme* forme = personne->Forme(f);
                    for (int e = 0; e < forme->NombreElements(); ++e) {
                        const CString& texte = forme->Element(e)->texte;
                        if (texte.IsEmpty() || ConjuEgalSansCasse(texte, "...")) continue;
                        INT_PTR place = -1;
                        bool deja = false;
                        for (INT_PTR i = 0; i < formes->GetSize() && !deja; ++i) {
                            const int ordre = ConjuCompareSansCasse(texte, formes->GetAt(i));
                            deja = ordre == 0;
                            if (ordre < 0 && place < 0) place = i;
                        }
                        if (deja) continue;
                        if (place < 0) formes->Add(texte);
                        else formes->InsertAt(place, texte);
                    }
                }
            }
        }
    }
}
