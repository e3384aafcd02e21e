// The 37 calls of a grammar-analysis engine library (MoteurFrancais,
// MoteurEspagnol, MoteurAnglais), bound by name in this order, and the records
// the adapter reads from the engine.
#pragma once

#include <cstddef>

// The result of AnalyseGrammaticale: the adapter reads the int at byte 12.
struct SEngineAnalysis {
    // Only last is read; the three ints before it are padding that puts last at byte 12, as the
    // static_assert below checks.
    int reserved[3];
    int last;  // position of the analysed sentence's last character
};
// Guards the layout: if a member before last changed type or count, last would move and the
// adapter would read the wrong int from the engine's result.
static_assert(offsetof(SEngineAnalysis, last) == 12);

// One error descriptor: 24 bytes; the array ends with a start of -1.
struct SEngineErrorDescriptor {
    // start and length locate the error in the text given to AnalyseGrammaticale; a start of -1
    // marks the end of the array, so no real error can begin at -1.
    int start;
    int length;
    // Two unread ints keep kinds at byte 16 and suggestions at byte 20, making up the 24-byte
    // record asserted below.
    int reserved[2];
    unsigned kinds;        // error-kind bits
    unsigned suggestions;  // suggestion-kind bits
};
// Six 4-byte fields; the array is stepped in 24-byte records, so any change of size misplaces
// every descriptor after the first.
static_assert(sizeof(SEngineErrorDescriptor) == 24);

using EngineContext = void*;

extern "C" {
using InitInterfaceCorrectionCall = int (*)();
using FermeInterfaceCorrectionCall = int (*)();
using DonneLangueCall = int (*)();
using CreeContexteCall = EngineContext (*)();
using AjouteMotDictionnaireUsagerCall = int (*)(EngineContext, const char* word, int kind, int flags);
using RetireMotDictionnaireUsagerCall = int (*)(EngineContext, const char* word, int kind);
using ChangeTempsAnalyseCall = int (*)(EngineContext, int milliseconds);
using PermetsRemplacementPrepositionsCall = int (*)(EngineContext, int allow);
using PermetsPhonetisationCall = int (*)(EngineContext, int allow);
using PermetsPhonetisationGlobaleCall = int (*)(int allow);
using PermetsRechercheAlternativesCall = int (*)(EngineContext, int allow);
using PermetsAnalysesImprobablesCall = int (*)(int allow);
using PermetsGuillemetsAutourMotsInconnusCall = int (*)(int allow);
using PermetsSubstitutionMotsCall = int (*)(int allow);
using DeclineErreursAvecGraphieOriginaleCall = int (*)(EngineContext, int allow);
using ChangeLangueExplicationsCall = int (*)(int language);
using ChangeGenrePronomsJeEtTuCall = int (*)(EngineContext, int first, int second);
using AnalyseGrammaticaleCall = SEngineAnalysis* (*)(EngineContext, const char* text, int length, int position,
                                                      int position2);
using InterrompsAnalysesDansContexteCall = int (*)(EngineContext);
using DonneExplicationAnalyseCall = int (*)(EngineContext, SEngineAnalysis*, int kind, char** explanation,
                                            int flags);
using DonnePositionsErreursCall = SEngineErrorDescriptor* (*)(EngineContext, SEngineAnalysis*, int kind);
using DonnePoidsAnalyseCall = int (*)(EngineContext, SEngineAnalysis*, int kind);
using SupprimeMarquesHTMLCall = char* (*)(const char* text);
using DonneMotsPourAnalyseCall = void* (*)(EngineContext, SEngineAnalysis*, int kind);
using DonneExplicationMotDansAnalyseCall = char* (*)(EngineContext, SEngineAnalysis*, int word, int kind,
                                                     int flags);
using RechercheDansDictionnaireCall = void* (*)(EngineContext, const char* word, int kind);
using DonneConjugaisonCall = char* (*)(EngineContext, const char* verb, int kind);
using DonneNotesSurVerbeCall = char* (*)(EngineContext, const char* verb, int kind);
using DonneMorphologiesMotCall = int (*)(EngineContext, const char* word, int kind, void* out, int room);
using DetruisEntreesDictionnaireCall = void (*)(void* entries);
using DonneCesureMotCall = int* (*)(const char* word);
using DetruisChaineCall = void (*)(char* text);
using DetruisVecteurEntiersCall = void (*)(int* vector);
using DetruisDescripteursErreursCall = void (*)(SEngineErrorDescriptor* descriptors);
using DetruisDescripteursMotsCall = void (*)(void* descriptors);
using DetruisResultatAnalyseCall = void (*)(SEngineAnalysis* result);
using DetruisContexteCall = void (*)(EngineContext);
}

// Must equal both the count of names in g_aEngineEntryNames and the count of pointers in
// SEngineCalls; the assert after SEngineCalls checks the second.
constexpr int kEngineEntryCount = 37;
// The names in binding order.
extern const char* const g_aEngineEntryNames[kEngineEntryCount];

// The calls as a table of entry addresses, in binding order.
struct SEngineCalls {
    // Members follow binding order, so member i pairs with g_aEngineEntryNames[i]; moving a member
    // without moving its name would bind a call to the wrong symbol.
    InitInterfaceCorrectionCall InitInterfaceCorrection;
    FermeInterfaceCorrectionCall FermeInterfaceCorrection;
    DonneLangueCall DonneLangue;
    CreeContexteCall CreeContexte;
    AjouteMotDictionnaireUsagerCall AjouteMotDictionnaireUsager;
    RetireMotDictionnaireUsagerCall RetireMotDictionnaireUsager;
    ChangeTempsAnalyseCall ChangeTempsAnalyse;
    PermetsRemplacementPrepositionsCall PermetsRemplacementPrepositions;
    PermetsPhonetisationCall PermetsPhonetisation;
    PermetsPhonetisationGlobaleCall PermetsPhonetisationGlobale;
    PermetsRechercheAlternativesCall PermetsRechercheAlternatives;
    PermetsAnalysesImprobablesCall PermetsAnalysesImprobables;
    PermetsGuillemetsAutourMotsInconnusCall PermetsGuillemetsAutourMotsInconnus;
    PermetsSubstitutionMotsCall PermetsSubstitutionMots;
    DeclineErreursAvecGraphieOriginaleCall DeclineErreursAvecGraphieOriginale;
    ChangeLangueExplicationsCall ChangeLangueExplications;
    ChangeGenrePronomsJeEtTuCall ChangeGenrePronomsJeEtTu;
    AnalyseGrammaticaleCall AnalyseGrammaticale;
    InterrompsAnalysesDansContexteCall InterrompsAnalysesDansContexte;
    DonneExplicationAnalyseCall DonneExplicationAnalyse;
    DonnePositionsErreursCall DonnePositionsErreurs;
    DonnePoidsAnalyseCall DonnePoidsAnalyse;
    SupprimeMarquesHTMLCall SupprimeMarquesHTML;
    DonneMotsPourAnalyseCall DonneMotsPourAnalyse;
    DonneExplicationMotDansAnalyseCall DonneExplicationMotDansAnalyse;
    RechercheDansDictionnaireCall RechercheDansDictionnaire;
    DonneConjugaisonCall DonneConjugaison;
    DonneNotesSurVerbeCall DonneNotesSurVerbe;
    DonneMorphologiesMotCall DonneMorphologiesMot;
    DetruisEntreesDictionnaireCall DetruisEntreesDictionnaire;
    DonneCesureMotCall DonneCesureMot;
    DetruisChaineCall DetruisChaine;
    DetruisVecteurEntiersCall DetruisVecteurEntiers;
    DetruisDescripteursErreursCall DetruisDescripteursErreurs;
    DetruisDescripteursMotsCall DetruisDescripteursMots;
    DetruisResultatAnalyseCall DetruisResultatAnalyse;
    DetruisContexteCall DetruisContexte;
};
// Holds only while every member is a function pointer of void* size with no padding, so the struct
// can be filled as an array of 37 addresses.
static_assert(sizeof(SEngineCalls) == kEngineEntryCount * sizeof(void*));
