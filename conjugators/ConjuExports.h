// The thirteen exports of every conjugator library, by name (C linkage),
// each forwarding to the library's one engine object g_Conjugueur; and
// their function types, for the programs that load a library.
#pragma once

#include "CString.h"
#include "CStringArray.h"

class CConjugueur;

// The version every conjugator library answers.
constexpr int kConjuVersion = 1000;

extern "C" {
int ConjuGetVersionNumber();
CString ConjuGetLangue();
bool ConjuConjugable(CString verbe);
void ConjuEnumereModes(CStringArray* modes);
void ConjuEnumereTemps(int mode, CStringArray* temps);
// A mode or tense outside the lists: false and an empty result.
bool ConjuConjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire, int choixVariantes,
                   int options);
int ConjuNombrePersonnes();
int ConjuNombreFormes(int personne);
int ConjuNombreElements(int personne, int forme);
CString ConjuAccesElementChaine(int personne, int forme, int element);
// -1 for an element that does not exist.
int ConjuAccesElementType(int personne, int forme, int element);
// False for an element that does not exist.
bool ConjuAccesElementEspaceApres(int personne, int forme, int element);
// 0 before the first conjugation.
int ConjuSpecialInformation();
}

using ConjuGetVersionNumberFn = int (*)();
using ConjuGetLangueFn = CString (*)();
using ConjuConjugableFn = bool (*)(CString);
using ConjuEnumereModesFn = void (*)(CStringArray*);
using ConjuEnumereTempsFn = void (*)(int, CStringArray*);
using ConjuConjugueFn = bool (*)(CString, int, int, int, int, int, int);
using ConjuNombrePersonnesFn = int (*)();
using ConjuNombreFormesFn = int (*)(int);
using ConjuNombreElementsFn = int (*)(int, int);
using ConjuAccesElementChaineFn = CString (*)(int, int, int);
using ConjuAccesElementTypeFn = int (*)(int, int, int);
using ConjuAccesElementEspaceApresFn = bool (*)(int, int, int);
using ConjuSpecialInformationFn = int (*)();

// The library's engine object, for the exports; CONJU_BIBLIOTHEQUE defines it.
CConjugueur& ConjuObjetDeLaBibliotheque();

// In one source of a language library: its one engine object, of class
// Langue, built when the library loads and destroyed when it unloads.
#define CONJU_BIBLIOTHEQUE(Langue) \
    Langue g_Conjugueur;           \
    CConjugueur& ConjuObjetDeLaBibliotheque() { return g_Conjugueur; }
