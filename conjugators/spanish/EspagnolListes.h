// The verb lists and the fixed forms of the Spanish engine.
#pragma once

#include "CString.h"

template <class T, int N>
constexpr int NombreEntrees(const T (&)[N])
{
    return N;
}

// Lists of the driver (infinitives without "se").
extern const char* const kTroisiemeSingulier[28];
extern const char* const kTroisiemesPersonnes[4];
extern const char* const kImpersonnels[93];
extern const char* const kDefectifs[33];
extern const char* const kSecondsParticipes[10][2];
extern const char* const kDeuxParticipes[9];
extern const char* const kImperatifVosotros[85];

// Lists A to O of the sub-group chains.
extern const char* const kListeA[17];
extern const char* const kListeB[136];
extern const char* const kListeC[141];
extern const char* const kListeD[44];
extern const char* const kListeE[63];
extern const char* const kListeF[26];
extern const char* const kListeG[48];
extern const char* const kListeH[27];
extern const char* const kListeI[18];
extern const char* const kListeJ[98];
extern const char* const kListeK[5];
extern const char* const kListeL[13];
extern const char* const kListeM[31];
extern const char* const kListeN[9];
extern const char* const kListeO[6];

// The form of haber, estar, ser or tener in flat tense indexTemps for
// personne (person 0 for the single forms); "" outside their tables.
CString TerminaisonHaber(int indexTemps, int personne);
CString FormeEstar(int indexTemps, int personne);
CString FormeSer(int indexTemps, int personne);
CString FormeTener(int indexTemps, int personne);
