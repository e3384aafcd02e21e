// An engine library of GrammarMulti that records the calls it gets
// (GrammarTestSupport::Events) and answers what the test's script says, one
// line per call of AnalyseGrammaticale, in order:
//   sentence <last> <explained 1|0> [<start> <length> <kinds> <suggestions>]...
//   sentence <last> 1 nodescriptors     (DonnePositionsErreurs gives null)
//   result null                          (AnalyseGrammaticale gives null)
// and "context null" anywhere makes CreeContexte give null. Kinds and
// suggestions are hexadecimal. Beyond the script a sentence runs to the
// text's end, explained, with no error. Built with SCRIPTED_WITHOUT_ENTRY=n,
// the library lacks the entry of index n.
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "EngineLibCalls.h"
#include "GrammarTestSupport.h"

#ifndef SCRIPTED_WITHOUT_ENTRY
// Only the values 0, 17 and 36 are tested below; -1 or any other value keeps every entry.
#define SCRIPTED_WITHOUT_ENTRY -1
#endif

// C linkage and default visibility put each entry in the library's dynamic table under its plain
// name.
#define ENGINE_CALL extern "C" __attribute__((visibility("default")))

namespace {

// Each CreeContexte makes its own SContext. nextLine counts the sentence lines this context has
// consumed, so two contexts each read the script from its first sentence line.
struct SContext {
    size_t nextLine = 0;
};

// The pointer handed out as SEngineAnalysis is cast back to SResult by the later calls. The
// defaults (explained, with descriptors) give the answer used beyond the script.
struct SResult : SEngineAnalysis {
    bool explained = true;
    bool descriptors = true;
    // The errors from the script, followed by the {-1, ...} terminator that AnalyseGrammaticale
    // always appends.
    std::vector<SEngineErrorDescriptor> errors;
};

// AnalyseGrammaticale is the only caller, and it is compiled out when entry 17 is removed.
[[maybe_unused]] std::vector<std::string> SentenceLines()
{
    std::vector<std::string> lines;
    std::istringstream script(GrammarTestSupport::Script());
    std::string line;
    while (std::getline(script, line))
        if (line.rfind("sentence ", 0) == 0 || line == "result null") lines.push_back(line);
    return lines;
}

struct SLoadRecord {
    // g_loadRecord is a static object, so these events mark the construction and destruction of
    // the library's statics.
    SLoadRecord() { GrammarTestSupport::Record("loaded"); }
    ~SLoadRecord() { GrammarTestSupport::Record("unloaded"); }
} g_loadRecord;

}  // namespace

#if SCRIPTED_WITHOUT_ENTRY != 0
ENGINE_CALL int InitInterfaceCorrection()
{
    GrammarTestSupport::Record("InitInterfaceCorrection");
    return 0;
}
#endif
ENGINE_CALL int FermeInterfaceCorrection()
{
    GrammarTestSupport::Record("FermeInterfaceCorrection");
    return 0;
}
ENGINE_CALL int DonneLangue() { return 0; }
ENGINE_CALL EngineContext CreeContexte()
{
    GrammarTestSupport::Record("CreeContexte");
    // The whole script text is searched, so "context null" on any line makes every CreeContexte
    // fail while that script is set.
    if (GrammarTestSupport::Script().find("context null") != std::string::npos) return nullptr;
    // It is released only by DetruisContexte.
    return new SContext;
}
// The option and dictionary calls below answer fixed values and record nothing.
ENGINE_CALL int AjouteMotDictionnaireUsager(EngineContext, const char*, int, int) { return -1; }
ENGINE_CALL int RetireMotDictionnaireUsager(EngineContext, const char*, int) { return -1; }
ENGINE_CALL int ChangeTempsAnalyse(EngineContext, int) { return -1; }
ENGINE_CALL int PermetsRemplacementPrepositions(EngineContext, int) { return -1; }
ENGINE_CALL int PermetsPhonetisation(EngineContext, int) { return -1; }
ENGINE_CALL int PermetsPhonetisationGlobale(int) { return 0; }
ENGINE_CALL int PermetsRechercheAlternatives(EngineContext, int) { return -1; }
ENGINE_CALL int PermetsAnalysesImprobables(int) { return 0; }
ENGINE_CALL int PermetsGuillemetsAutourMotsInconnus(int) { return 0; }
ENGINE_CALL int PermetsSubstitutionMots(int) { return 0; }
ENGINE_CALL int DeclineErreursAvecGraphieOriginale(EngineContext, int) { return -1; }
ENGINE_CALL int ChangeLangueExplications(int) { return -1; }
ENGINE_CALL int ChangeGenrePronomsJeEtTu(EngineContext, int, int) { return -1; }
#if SCRIPTED_WITHOUT_ENTRY != 17
ENGINE_CALL SEngineAnalysis* AnalyseGrammaticale(EngineContext context, const char* text, int length, int position,
                                                 int position2)
{
    // The context must come from CreeContexte; it is dereferenced without a check.
    auto* c = static_cast<SContext*>(context);
    GrammarTestSupport::Record("AnalyseGrammaticale " + std::string(text, static_cast<size_t>(length)) + " " +
                               std::to_string(length) + " " + std::to_string(position) + " " +
                               std::to_string(position2));
    // The script is re-read on every call, so a script set between calls takes effect at once,
    // indexed by the same nextLine.
    const std::vector<std::string> lines = SentenceLines();
    auto* r = new SResult{};
    // The default sentence runs to the last byte; for example, length 12 gives last 11.
    r->last = length - 1;
    // Once this context has used up its lines, every later call gets the default answer.
    if (c->nextLine < lines.size()) {
        const std::string line = lines[c->nextLine++];
        if (line == "result null") {
            delete r;
            return nullptr;
        }
        // Nine characters is the length of "sentence ".
        std::istringstream in(line.substr(9));
        // A line with only <last> stays explained, because this default of 1 survives a failed
        // read.
        int explained = 1;
        in >> r->last >> explained;
        r->explained = explained != 0;
        std::string word;
        while (in >> word) {
            // Any words after nodescriptors are ignored.
            if (word == "nodescriptors") {
                r->descriptors = false;
                break;
            }
            SEngineErrorDescriptor d{};
            // The first word of each group is the start; text that is not a number gives 0.
            d.start = std::atoi(word.c_str());
            std::string kinds, suggestions;
            in >> d.length >> kinds >> suggestions;
            // Hexadecimal, so "1f" gives 31.
            d.kinds = static_cast<unsigned>(std::strtoul(kinds.c_str(), nullptr, 16));
            d.suggestions = static_cast<unsigned>(std::strtoul(suggestions.c_str(), nullptr, 16));
            r->errors.push_back(d);
        }
    }
    // The terminator is appended in every case, including nodescriptors, where
    // DonnePositionsErreurs never hands it out.
    r->errors.push_back({-1, -1, {-1, -1}, 0, 0});
    return r;
}
#endif
ENGINE_CALL int InterrompsAnalysesDansContexte(EngineContext) { return 0; }
ENGINE_CALL int DonneExplicationAnalyse(EngineContext, SEngineAnalysis* result, int, char** explanation, int)
{
    auto* r = static_cast<SResult*>(result);
    // When the sentence is not explained, *explanation is left as the caller set it. The strdup
    // copy is meant for DetruisChaine, which frees it.
    if (r->explained) *explanation = strdup("explained");
    return 0;
}
ENGINE_CALL SEngineErrorDescriptor* DonnePositionsErreurs(EngineContext, SEngineAnalysis* result, int)
{
    auto* r = static_cast<SResult*>(result);
    if (!r->descriptors) return nullptr;
    // Each call returns a new copy, terminator included. The caller frees it with
    // DetruisDescripteursErreurs while the result keeps its own vector.
    auto* copy = new SEngineErrorDescriptor[r->errors.size()];
    std::memcpy(copy, r->errors.data(), r->errors.size() * sizeof(SEngineErrorDescriptor));
    return copy;
}
ENGINE_CALL int DonnePoidsAnalyse(EngineContext, SEngineAnalysis*, int) { return 0; }
ENGINE_CALL char* SupprimeMarquesHTML(const char*) { return nullptr; }
ENGINE_CALL void* DonneMotsPourAnalyse(EngineContext, SEngineAnalysis*, int) { return nullptr; }
ENGINE_CALL char* DonneExplicationMotDansAnalyse(EngineContext, SEngineAnalysis*, int, int, int) { return nullptr; }
ENGINE_CALL void* RechercheDansDictionnaire(EngineContext, const char*, int) { return nullptr; }
ENGINE_CALL char* DonneConjugaison(EngineContext, const char*, int) { return nullptr; }
ENGINE_CALL char* DonneNotesSurVerbe(EngineContext, const char*, int) { return nullptr; }
ENGINE_CALL int DonneMorphologiesMot(EngineContext, const char*, int, void*, int) { return 0; }
ENGINE_CALL void DetruisEntreesDictionnaire(void*) {}
ENGINE_CALL int* DonneCesureMot(const char*) { return nullptr; }
ENGINE_CALL void DetruisChaine(char* text)
{
    GrammarTestSupport::Record("DetruisChaine");
    std::free(text);
}
ENGINE_CALL void DetruisVecteurEntiers(int*) {}
ENGINE_CALL void DetruisDescripteursErreurs(SEngineErrorDescriptor* descriptors)
{
    // A null pointer is recorded as a separate event, so tests can tell whether null was passed.
    GrammarTestSupport::Record(descriptors ? "DetruisDescripteursErreurs" : "DetruisDescripteursErreurs null");
    delete[] descriptors;
}
ENGINE_CALL void DetruisDescripteursMots(void*) {}
ENGINE_CALL void DetruisResultatAnalyse(SEngineAnalysis* result)
{
    GrammarTestSupport::Record("DetruisResultatAnalyse");
    // The pointer is cast back to SResult so its vector is destroyed with it.
    delete static_cast<SResult*>(result);
}
#if SCRIPTED_WITHOUT_ENTRY != 36
ENGINE_CALL void DetruisContexte(EngineContext context)
{
    GrammarTestSupport::Record("DetruisContexte");
    // Results made with this context hold no pointer to it, so they stay usable after this call.
    delete static_cast<SContext*>(context);
}
#endif
