// The thirteen exports of every conjugator library, by name with C linkage
// (ConjuExports.cpp defines them, each forwarding to the library's one
// engine object g_Conjugueur): their function types, for the programs that
// load a library. A mode or tense outside the lists gives
// false and an empty result; ConjuAccesElementType of an element that does
// not exist gives -1 and ConjuAccesElementEspaceApres false;
// ConjuSpecialInformation gives 0 before the first conjugation.
#pragma once

#include "CString.h"
#include "CStringArray.h"

class CConjugueur;

// The version every conjugator library answers.
constexpr int kConjuVersion = 1000;

// The types of the exports, in their order (ConjuGetVersionNumber first).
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
