// A library with the thirteen exports and nothing behind them, built with a
// version of STUB_VERSION or with an export left out of its version script:
// the loader must refuse both.
#include "ConjuExports.h"

#pragma GCC visibility push(default)
extern "C" {

int ConjuGetVersionNumber() { return STUB_VERSION; }
CString ConjuGetLangue() { return "ITA"; }
bool ConjuConjugable(CString) { return false; }
void ConjuEnumereModes(CStringArray*) {}
void ConjuEnumereTemps(int, CStringArray*) {}
bool ConjuConjugue(CString, int, int, int, int, int, int) { return false; }
int ConjuNombrePersonnes() { return 0; }
int ConjuNombreFormes(int) { return 0; }
int ConjuNombreElements(int, int) { return 0; }
CString ConjuAccesElementChaine(int, int, int) { return CString(); }
int ConjuAccesElementType(int, int, int) { return -1; }
bool ConjuAccesElementEspaceApres(int, int, int) { return false; }
int ConjuSpecialInformation() { return 0; }
}
#pragma GCC visibility pop
