// An engine library of GrammarMulti (MoteurFrancais.so, MoteurEspagnol.so,
// MoteurAnglais.so), loaded from the plug-in folder, with its 37 calls.
#pragma once

#include "EngineLibCalls.h"
#include "ModuleLoader.h"

class CEngineLib {
public:
    // Load(library); a result other than 0 is thrown (an int).
    explicit CEngineLib(const char* library);
    virtual ~CEngineLib();
    CEngineLib(const CEngineLib&) = delete;
    CEngineLib& operator=(const CEngineLib&) = delete;

    // Loads library, a file name, from GetPluginFolder() only (never along a
    // search path or from the current folder) and binds the 37 calls: 0; -1
    // when it cannot be loaded; -2 when a call is missing (the library is let
    // go again).
    [[nodiscard]] virtual int Load(const char* library);

    // One wrapper per call: the bound call's result, or the table's result
    // when the entry is null.
    int InitInterfaceCorrection();
    int FermeInterfaceCorrection();
    int DonneLangue();
    EngineContext CreeContexte();
    int AjouteMotDictionnaireUsager(EngineContext context, const char* word, int kind, int flags);
    int RetireMotDictionnaireUsager(EngineContext context, const char* word, int kind);
    int ChangeTempsAnalyse(EngineContext context, int milliseconds);
    int PermetsRemplacementPrepositions(EngineContext context, int allow);
    int PermetsPhonetisation(EngineContext context, int allow);
    int PermetsPhonetisationGlobale(int allow);
    int PermetsRechercheAlternatives(EngineContext context, int allow);
    int PermetsAnalysesImprobables(int allow);
    int PermetsGuillemetsAutourMotsInconnus(int allow);
    int PermetsSubstitutionMots(int allow);
    int DeclineErreursAvecGraphieOriginale(EngineContext context, int allow);
    int ChangeLangueExplications(int language);
    int ChangeGenrePronomsJeEtTu(EngineContext context, int first, int second);
    SEngineAnalysis* AnalyseGrammaticale(EngineContext context, const char* text, int length, int position,
                                         int position2);
    int InterrompsAnalysesDansContexte(EngineContext context);
    int DonneExplicationAnalyse(EngineContext context, SEngineAnalysis* result, int kind, char** explanation,
                                int flags);
    SEngineErrorDescriptor* DonnePositionsErreurs(EngineContext context, SEngineAnalysis* result, int kind);
    int DonnePoidsAnalyse(EngineContext context, SEngineAnalysis* result, int kind);
    char* SupprimeMarquesHTML(const char* text);
    void* DonneMotsPourAnalyse(EngineContext context, SEngineAnalysis* result, int kind);
    char* DonneExplicationMotDansAnalyse(EngineContext context, SEngineAnalysis* result, int word, int kind,
                                         int flags);
    void* RechercheDansDictionnaire(EngineContext context, const char* word, int kind);
    char* DonneConjugaison(EngineContext context, const char* verb, int kind);
    char* DonneNotesSurVerbe(EngineContext context, const char* verb, int kind);
    int DonneMorphologiesMot(EngineContext context, const char* word, int kind, void* out, int room);
    void DetruisEntreesDictionnaire(void* entries);
    int* DonneCesureMot(const char* word);
    void DetruisChaine(char* text);
    void DetruisVecteurEntiers(int* vector);
    void DetruisDescripteursErreurs(SEngineErrorDescriptor* descriptors);
    void DetruisDescripteursMots(void* descriptors);
    void DetruisResultatAnalyse(SEngineAnalysis* result);
    void DetruisContexte(EngineContext context);

    // Calls that every later Load binds instead of a library (tests and
    // fuzzing); null: libraries again. Set before correctors open.
    static void SetCallsForTests(const SEngineCalls* calls);

protected:
    HMODULE m_hModule = nullptr;
    SEngineCalls* m_pEntries = nullptr;
};
