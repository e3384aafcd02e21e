/*
 * Binds an engine library's 37 entry points by name into an SEngineCalls table and forwards every
 * wrapper through that table. The table comes either from a library file in the plug-in folder or,
 * when SetCallsForTests has set one, from a copy of that test table. The constructor runs Load and
 * throws its int result, so a constructed object always holds a table. Invoke and InvokeVoid guard
 * each wrapper: with no table or a null entry, nothing is called and the wrapper's own fallback
 * value is returned instead. The destructor deletes the table, then releases the module if one was
 * loaded.
 */
#include "CEngineLib.h"

#include <atomic>
#include <cstring>

// Load writes the found addresses into SEngineCalls in this order, so each name's position must
// match the position of its field in that struct.
const char* const g_aEngineEntryNames[kEngineEntryCount] = {
    "InitInterfaceCorrection", "FermeInterfaceCorrection", "DonneLangue", "CreeContexte",
    "AjouteMotDictionnaireUsager", "RetireMotDictionnaireUsager", "ChangeTempsAnalyse",
    "PermetsRemplacementPrepositions", "PermetsPhonetisation", "PermetsPhonetisationGlobale",
    "PermetsRechercheAlternatives", "PermetsAnalysesImprobables", "PermetsGuillemetsAutourMotsInconnus",
    "PermetsSubstitutionMots", "DeclineErreursAvecGraphieOriginale", "ChangeLangueExplications",
    "ChangeGenrePronomsJeEtTu", "AnalyseGrammaticale", "InterrompsAnalysesDansContexte",
    "DonneExplicationAnalyse", "DonnePositionsErreurs", "DonnePoidsAnalyse", "SupprimeMarquesHTML",
    "DonneMotsPourAnalyse", "DonneExplicationMotDansAnalyse", "RechercheDansDictionnaire", "DonneConjugaison",
    "DonneNotesSurVerbe", "DonneMorphologiesMot", "DetruisEntreesDictionnaire", "DonneCesureMot", "DetruisChaine",
    "DetruisVecteurEntiers", "DetruisDescripteursErreurs", "DetruisDescripteursMots", "DetruisResultatAnalyse",
    "DetruisContexte",
};

namespace {

// Holds the caller's table, not a copy; each Load reads it once and copies what it points to, so
// later changes to the caller's table reach only later loads.
std::atomic<const SEngineCalls*> g_callsForTests{nullptr};

// The entry's result, or whenNull without a call.
template <typename Result, typename Call, typename... Args>
Result Invoke(const SEngineCalls* entries, Call SEngineCalls::*entry, Result whenNull, Args... args)
{
    // A test table may leave entries null because only library loads check every name; such a call
    // then yields whenNull, e.g. DonneLangue gives 0 and CreeContexte a null context.
    if (!entries || !(entries->*entry)) return whenNull;
    return (entries->*entry)(args...);
}

// The void calls are all release calls; with no table or entry they do nothing, so the object
// handed in is simply not released.
template <typename Call, typename... Args>
void InvokeVoid(const SEngineCalls* entries, Call SEngineCalls::*entry, Args... args)
{
    if (entries && entries->*entry) (entries->*entry)(args...);
}

}  // namespace

// A throw here means no object exists and the destructor never runs, so Load must already have
// released anything it took: on -2 it frees the module, and on -1 none was loaded.
CEngineLib::CEngineLib(const char* library)
{
    const int result = Load(library);
    if (result != 0) throw result;
}

// Deletes the table whether it was copied from a test table or filled from a library; a test-table
// load has no module, so only the pointer is cleared.
CEngineLib::~CEngineLib()
{
    delete m_pEntries;
    m_pEntries = nullptr;
    if (m_hModule) (void)FreeLibrary(m_hModule);
    m_hModule = nullptr;
}

// Affects every CEngineLib loaded after the call, whatever its library name; objects already
// loaded keep their own copy.
void CEngineLib::SetCallsForTests(const SEngineCalls* calls)
{
    g_callsForTests = calls;
}

int CEngineLib::Load(const char* library)
{
    // A test table takes precedence over the library name, which is not even checked; m_hModule
    // stays null and 0 is returned.
    if (const SEngineCalls* calls = g_callsForTests.load()) {
        m_pEntries = new SEngineCalls(*calls);
        return 0;
    }
    // A file name only: the plug-in folder is the one place looked in.
    if (!library || !*library || std::strpbrk(library, "/\\:")) return -1;
    // An empty plug-in folder gives -1 before any load is tried, which the corrector reports as a
    // missing engine library.
    const CString folder = GetPluginFolder();
    if (folder.IsEmpty()) return -1;
    // The folder and the file name are joined as they are; the result is the one path tried.
    m_hModule = LoadLibrary(folder + library);
    if (!m_hModule) return -1;
    // Zero-initialised, then filled in g_aEngineEntryNames order, one address per name.
    void* entries[kEngineEntryCount] = {};
    for (int i = 0; i < kEngineEntryCount; ++i) {
        entries[i] = reinterpret_cast<void*>(GetProcAddress(m_hModule, g_aEngineEntryNames[i]));
        // The first name that does not resolve stops the loop: the module is freed and m_pEntries
        // stays null, so no partly bound table ever exists.
        if (!entries[i]) {
            (void)FreeLibrary(m_hModule);
            m_hModule = nullptr;
            return -2;
        }
    }
    // Copies sizeof entries bytes, the kEngineEntryCount pointers, into a fresh table, relying on
    // the field order noted at the name list.
    m_pEntries = new SEngineCalls;
    std::memcpy(static_cast<void*>(m_pEntries), entries, sizeof entries);
    return 0;
}

// With no entry the result is -1; the corrector's Open ignores this result either way.
int CEngineLib::InitInterfaceCorrection()
{
    return Invoke(m_pEntries, &SEngineCalls::InitInterfaceCorrection, -1);
}
int CEngineLib::FermeInterfaceCorrection()
{
    return Invoke(m_pEntries, &SEngineCalls::FermeInterfaceCorrection, 0);
}
int CEngineLib::DonneLangue()
{
    return Invoke(m_pEntries, &SEngineCalls::DonneLangue, 0);
}
// A null context here makes the corrector's Analyse stop with CS_NO_CONTEXT before any sentence.
EngineContext CEngineLib::CreeContexte()
{
    return Invoke(m_pEntries, &SEngineCalls::CreeContexte, EngineContext(nullptr));
}
int CEngineLib::AjouteMotDictionnaireUsager(EngineContext context, const char* word, int kind, int flags)
{
    return Invoke(m_pEntries, &SEngineCalls::AjouteMotDictionnaireUsager, -1, context, word, kind, flags);
}
int CEngineLib::RetireMotDictionnaireUsager(EngineContext context, const char* word, int kind)
{
    return Invoke(m_pEntries, &SEngineCalls::RetireMotDictionnaireUsager, -1, context, word, kind);
}
int CEngineLib::ChangeTempsAnalyse(EngineContext context, int milliseconds)
{
    return Invoke(m_pEntries, &SEngineCalls::ChangeTempsAnalyse, -1, context, milliseconds);
}
int CEngineLib::PermetsRemplacementPrepositions(EngineContext context, int allow)
{
    return Invoke(m_pEntries, &SEngineCalls::PermetsRemplacementPrepositions, -1, context, allow);
}
int CEngineLib::PermetsPhonetisation(EngineContext context, int allow)
{
    return Invoke(m_pEntries, &SEngineCalls::PermetsPhonetisation, -1, context, allow);
}
int CEngineLib::PermetsPhonetisationGlobale(int allow)
{
    return Invoke(m_pEntries, &SEngineCalls::PermetsPhonetisationGlobale, 0, allow);
}
int CEngineLib::PermetsRechercheAlternatives(EngineContext context, int allow)
{
    return Invoke(m_pEntries, &SEngineCalls::PermetsRechercheAlternatives, -1, context, allow);
}
int CEngineLib::PermetsAnalysesImprobables(int allow)
{
    return Invoke(m_pEntries, &SEngineCalls::PermetsAnalysesImprobables, 0, allow);
}
int CEngineLib::PermetsGuillemetsAutourMotsInconnus(int allow)
{
    return Invoke(m_pEntries, &SEngineCalls::PermetsGuillemetsAutourMotsInconnus, 0, allow);
}
int CEngineLib::PermetsSubstitutionMots(int allow)
{
    return Invoke(m_pEntries, &SEngineCalls::PermetsSubstitutionMots, 0, allow);
}
int CEngineLib::DeclineErreursAvecGraphieOriginale(EngineContext context, int allow)
{
    return Invoke(m_pEntries, &SEngineCalls::DeclineErreursAvecGraphieOriginale, -1, context, allow);
}
int CEngineLib::ChangeLangueExplications(int language)
{
    return Invoke(m_pEntries, &SEngineCalls::ChangeLangueExplications, -1, language);
}
int CEngineLib::ChangeGenrePronomsJeEtTu(EngineContext context, int first, int second)
{
    return Invoke(m_pEntries, &SEngineCalls::ChangeGenrePronomsJeEtTu, -1, context, first, second);
}
// A null result is what the corrector treats as a sentence it could not check, ending the
// analysis.
SEngineAnalysis* CEngineLib::AnalyseGrammaticale(EngineContext context, const char* text, int length, int position,
                                                 int position2)
{
    return Invoke(m_pEntries, &SEngineCalls::AnalyseGrammaticale, static_cast<SEngineAnalysis*>(nullptr), context,
                  text, length, position, position2);
}
int CEngineLib::InterrompsAnalysesDansContexte(EngineContext context)
{
    return Invoke(m_pEntries, &SEngineCalls::InterrompsAnalysesDansContexte, 0, context);
}
// With no entry, explanation is left exactly as the caller set it; the corrector sets it to null
// first and so records the whole sentence as one error.
int CEngineLib::DonneExplicationAnalyse(EngineContext context, SEngineAnalysis* result, int kind, char** explanation,
                                        int flags)
{
    return Invoke(m_pEntries, &SEngineCalls::DonneExplicationAnalyse, 0, context, result, kind, explanation, flags);
}
// A null list makes the corrector's BuildErrors add nothing for the sentence.
SEngineErrorDescriptor* CEngineLib::DonnePositionsErreurs(EngineContext context, SEngineAnalysis* result, int kind)
{
    return Invoke(m_pEntries, &SEngineCalls::DonnePositionsErreurs, static_cast<SEngineErrorDescriptor*>(nullptr),
                  context, result, kind);
}
int CEngineLib::DonnePoidsAnalyse(EngineContext context, SEngineAnalysis* result, int kind)
{
    return Invoke(m_pEntries, &SEngineCalls::DonnePoidsAnalyse, 0, context, result, kind);
}
char* CEngineLib::SupprimeMarquesHTML(const char* text)
{
    return Invoke(m_pEntries, &SEngineCalls::SupprimeMarquesHTML, static_cast<char*>(nullptr), text);
}
void* CEngineLib::DonneMotsPourAnalyse(EngineContext context, SEngineAnalysis* result, int kind)
{
    return Invoke(m_pEntries, &SEngineCalls::DonneMotsPourAnalyse, static_cast<void*>(nullptr), context, result, kind);
}
char* CEngineLib::DonneExplicationMotDansAnalyse(EngineContext context, SEngineAnalysis* result, int word, int kind,
                                                 int flags)
{
    return Invoke(m_pEntries, &SEngineCalls::DonneExplicationMotDansAnalyse, static_cast<char*>(nullptr), context,
                  result, word, kind, flags);
}
void* CEngineLib::RechercheDansDictionnaire(EngineContext context, const char* word, int kind)
{
    return Invoke(m_pEntries, &SEngineCalls::RechercheDansDictionnaire, static_cast<void*>(nullptr), context, word,
                  kind);
}
char* CEngineLib::DonneConjugaison(EngineContext context, const char* verb, int kind)
{
    return Invoke(m_pEntries, &SEngineCalls::DonneConjugaison, static_cast<char*>(nullptr), context, verb, kind);
}
char* CEngineLib::DonneNotesSurVerbe(EngineContext context, const char* verb, int kind)
{
    return Invoke(m_pEntries, &SEngineCalls::DonneNotesSurVerbe, static_cast<char*>(nullptr), context, verb, kind);
}
int CEngineLib::DonneMorphologiesMot(EngineContext context, const char* word, int kind, void* out, int room)
{
    return Invoke(m_pEntries, &SEngineCalls::DonneMorphologiesMot, 0, context, word, kind, out, room);
}
// Every release wrapper below follows the same rule: no table or entry, no call.
void CEngineLib::DetruisEntreesDictionnaire(void* entries)
{
    InvokeVoid(m_pEntries, &SEngineCalls::DetruisEntreesDictionnaire, entries);
}
int* CEngineLib::DonneCesureMot(const char* word)
{
    return Invoke(m_pEntries, &SEngineCalls::DonneCesureMot, static_cast<int*>(nullptr), word);
}
void CEngineLib::DetruisChaine(char* text)
{
    InvokeVoid(m_pEntries, &SEngineCalls::DetruisChaine, text);
}
void CEngineLib::DetruisVecteurEntiers(int* vector)
{
    InvokeVoid(m_pEntries, &SEngineCalls::DetruisVecteurEntiers, vector);
}
void CEngineLib::DetruisDescripteursErreurs(SEngineErrorDescriptor* descriptors)
{
    InvokeVoid(m_pEntries, &SEngineCalls::DetruisDescripteursErreurs, descriptors);
}
void CEngineLib::DetruisDescripteursMots(void* descriptors)
{
    InvokeVoid(m_pEntries, &SEngineCalls::DetruisDescripteursMots, descriptors);
}
void CEngineLib::DetruisResultatAnalyse(SEngineAnalysis* result)
{
    InvokeVoid(m_pEntries, &SEngineCalls::DetruisResultatAnalyse, result);
}
void CEngineLib::DetruisContexte(EngineContext context)
{
    InvokeVoid(m_pEntries, &SEngineCalls::DetruisContexte, context);
}
