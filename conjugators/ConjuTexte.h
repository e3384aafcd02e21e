// The one case fold of the conjugators' texts (code page 1252 by their
// format): A to Z and the capitals of 1252 (accented ones included) compare
// as their small letters; no accent is removed. EgalSansCasse of the
// languages that ignore case only, and every comparison of the all-forms
// routine, use it.
#pragma once

#include "CString.h"

// The small letter of c under that fold.
char ConjuMinuscule(char c);
// <0, 0 or >0 as a sorts before, with or after b (folded bytes, unsigned).
int ConjuCompareSansCasse(const char* a, const char* b);
inline bool ConjuEgalSansCasse(const char* a, const char* b) { return ConjuCompareSansCasse(a, b) == 0; }
// s begins (ends) with the bytes of debut (fin) under the fold.
bool ConjuCommencePar(const CString& s, const char* debut);
bool ConjuFinitPar(const CString& s, const char* fin);
// The index of the first of the n entries of liste equal to mot under the
// fold; -1 when none (or n below 1).
int ConjuChercheDansListe(const char* mot, const char* const* liste, int n);
