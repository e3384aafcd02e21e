// A conjugator library loaded by a program (the course host, the tests, the
// benchmark): loaded by full path, its thirteen exports bound, its version
// and language checked. Not part of the libraries themselves.
#pragma once

#include <string>

#include "CString.h"
#include "ConjuExports.h"
#include "ModuleLoader.h"

// The library of a language code ("ITA" -> "VerbsItalian"); null for a code
// that is not one of ALL, ITA, FRA, DUT, ESP, ANG, AME.
const char* ConjuNomBibliotheque(const char* code);

// UTF-8 text into the conjugators' code page (1252); false for invalid
// UTF-8 or a character 1252 cannot hold.
bool ConjuDepuisUtf8(const char* utf8, CString* texte);
// A conjugator's text (1252) as UTF-8.
std::string ConjuVersUtf8(const CString& texte);

class CConjuBibliotheque {
public:
    CConjuBibliotheque() = default;
    ~CConjuBibliotheque() { Libere(); }
    CConjuBibliotheque(const CConjuBibliotheque&) = delete;
    CConjuBibliotheque& operator=(const CConjuBibliotheque&) = delete;

    // Loads the library at path (full path, Windows-style or Linux) and binds
    // its exports. Refused, with nothing left loaded and the reason in
    // *erreur: a path that is not full, no file, not a library, a missing
    // export, a version other than 1000, a language other than code (when
    // code is not null). A library already held is released first.
    bool Charge(const char* path, const char* code, CString* erreur);
    // Unloads the library; nothing when none is held.
    void Libere();
    bool EstChargee() const { return m_module != nullptr; }

    ConjuGetVersionNumberFn GetVersionNumber = nullptr;
    ConjuGetLangueFn GetLangue = nullptr;
    ConjuConjugableFn Conjugable = nullptr;
    ConjuEnumereModesFn EnumereModes = nullptr;
    ConjuEnumereTempsFn EnumereTemps = nullptr;
    ConjuConjugueFn Conjugue = nullptr;
    ConjuNombrePersonnesFn NombrePersonnes = nullptr;
    ConjuNombreFormesFn NombreFormes = nullptr;
    ConjuNombreElementsFn NombreElements = nullptr;
    ConjuAccesElementChaineFn AccesElementChaine = nullptr;
    ConjuAccesElementTypeFn AccesElementType = nullptr;
    ConjuAccesElementEspaceApresFn AccesElementEspaceApres = nullptr;
    ConjuSpecialInformationFn SpecialInformation = nullptr;

    // A form written out: its element texts in order, a space after each
    // non-empty element whose flag is set, none before "!", blanks at the
    // end dropped.
    CString FormeEcrite(int personne, int forme) const;

private:
    HMODULE m_module = nullptr;
};
