// The 37 calls of an engine library over its CEngineChecker. The calls the
// adapter never makes answer as an absent entry would.
#include "EngineFrame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "EngineLibCalls.h"

// Exports each call under its unmangled C name with default visibility, so the loader can find it
// by name even in a library built with hidden visibility.
#define ENGINE_CALL extern "C" __attribute__((visibility("default")))

namespace {

// One sentence of the analysed text; start and last are inclusive byte positions with last = start
// + length - 1, so a span {10, 5} gives last 14.
struct SSentence {
    int start;
    int last;
    // False only when the sentence has words and every one overlaps an unknown word;
    // DonneExplicationAnalyse then gives no explanation.
    bool explained;
    std::vector<SEngineFinding> findings;  // in start order
};

// Per-context cache: text is the last text analysed, and sentences describe it until a different
// text arrives.
struct SContext {
    bool analysed = false;
    std::string text;
    std::vector<SSentence> sentences;
};

// Derives from SEngineAnalysis so the pointer handed to the adapter can be cast back here;
// sentence points into the context's sentences vector.
struct SResult : SEngineAnalysis {
    const SSentence* sentence = nullptr;
};

// Guards the start count and every context's cache.
std::mutex g_lock;
// InitInterfaceCorrection calls not yet ended: the engine stops at the last
// FermeInterfaceCorrection, so correctors open at once share it.
int g_starts = 0;

// Half-open spans overlap when each starts before the other ends; {0,3} and {3,2} touch but do not
// overlap.
bool Overlaps(const STextSpan& a, const STextSpan& b)
{
    return a.start < b.start + b.length && b.start < a.start + a.length;
}

// The sentences of the text, each with its findings and whether a word of it
// is known (a sentence with no word at all is explained).
bool Analyse(SContext& c)
{
    // On failure c.analysed stays false, so the next AnalyseGrammaticale on the same text runs the
    // checker again.
    SEngineReport report;
    CEngineChecker* checker = TheEngineChecker();
    if (!checker || !checker->Check(c.text, report)) return false;
    // A stable sort keeps findings with equal starts in report order, so each sentence's findings
    // come out in start order.
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const SEngineFinding& a, const SEngineFinding& b) { return a.start < b.start; });
    const std::vector<STextSpan> words = SplitWords(c.text);
    for (const STextSpan& s : SplitSentences(c.text)) {
        // explained is recomputed below; a finding belongs to the sentence it starts in, whatever
        // its length.
        SSentence sentence{s.start, s.start + s.length - 1, true, {}};
        bool anyWord = false, anyKnown = false;
        for (const STextSpan& w : words) {
            // Words are placed by their start, so no word is counted in two sentences.
            if (w.start < s.start || w.start >= s.start + s.length) continue;
            anyWord = true;
            const bool unknown = std::any_of(report.unknownWords.begin(), report.unknownWords.end(),
                                             [&](const STextSpan& u) { return Overlaps(u, w); });
            anyKnown = anyKnown || !unknown;
        }
        // A sentence whose only words are all unknown gives false; one with a known word, or with
        // no word at all, gives true.
        sentence.explained = !anyWord || anyKnown;
        for (const SEngineFinding& f : report.findings)
            if (f.start >= s.start && f.start < s.start + s.length) sentence.findings.push_back(f);
        c.sentences.push_back(std::move(sentence));
    }
    c.analysed = true;
    return true;
}

}  // namespace

ENGINE_CALL int InitInterfaceCorrection()
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Counted even when the checker is gone or Start fails, so each InitInterfaceCorrection needs
    // its own FermeInterfaceCorrection.
    ++g_starts;
    CEngineChecker* checker = TheEngineChecker();
    return checker ? checker->Start() : -1;
}
ENGINE_CALL int FermeInterfaceCorrection()
{
    std::lock_guard<std::mutex> lock(g_lock);
    // With two starts, the first close drops the count to 1 and returns; the second drops it to 0
    // and stops the checker. A close with the count already at 0 also stops it.
    if (g_starts > 0 && --g_starts > 0) return 0;
    if (CEngineChecker* checker = TheEngineChecker()) checker->Stop();
    return 0;
}
ENGINE_CALL int DonneLangue()
{
    CEngineChecker* checker = TheEngineChecker();
    return checker ? checker->Language() : 0;
}
ENGINE_CALL EngineContext CreeContexte()
{
    std::lock_guard<std::mutex> lock(g_lock);
    CEngineChecker* checker = TheEngineChecker();
    // Refuses a context while the checker cannot analyse; the nothrow new also gives null when
    // allocation fails.
    if (!checker || !checker->Ready()) return nullptr;
    return new (std::nothrow) SContext;
}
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

ENGINE_CALL SEngineAnalysis* AnalyseGrammaticale(EngineContext context, const char* text, int length, int position,
                                                 int)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto* c = static_cast<SContext*>(context);
    // position must lie in [0, length); the fifth argument is not used.
    if (!c || !text || length <= 0 || position < 0 || position >= length) return nullptr;
    // The checker runs again only when the text differs in length or bytes from the cached one, so
    // asking for each sentence of one text in turn analyses it once.
    if (!c->analysed || c->text.size() != static_cast<size_t>(length) ||
        std::memcmp(c->text.data(), text, static_cast<size_t>(length)) != 0) {
        // Cleared before analysing, so a failed analysis leaves no sentences behind and analysed
        // stays false.
        c->analysed = false;
        c->sentences.clear();
        c->text.assign(text, static_cast<size_t>(length));
        if (!Analyse(*c)) return nullptr;
    }
    // The first sentence whose inclusive range holds position answers; with sentences [0,13] and
    // [14,20], position 14 gives last 20.
    for (const SSentence& s : c->sentences) {
        if (position < s.start || position > s.last) continue;
        auto* r = new (std::nothrow) SResult{};
        if (!r) return nullptr;
        // Only last is set; the reserved ints stay zero from the value-initialisation above.
        r->last = s.last;
        r->sentence = &s;
        return r;
    }
    return nullptr;
}
ENGINE_CALL int InterrompsAnalysesDansContexte(EngineContext) { return 0; }
ENGINE_CALL int DonneExplicationAnalyse(EngineContext, SEngineAnalysis* result, int, char** explanation, int)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!result || !explanation) return -1;
    const SSentence* s = static_cast<SResult*>(result)->sentence;
    // For an unexplained sentence *explanation is left as the caller had it, and 0 is still
    // returned.
    if (!s->explained) return 0;
    *explanation = strdup(s->findings.empty() ? "Phrase correcte." : "Phrase avec erreurs.");
    return 0;
}
ENGINE_CALL SEngineErrorDescriptor* DonnePositionsErreurs(EngineContext, SEngineAnalysis* result, int)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!result) return nullptr;
    const SSentence* s = static_cast<SResult*>(result)->sentence;
    // One record more than the findings for the terminator, so a sentence without findings gets an
    // array holding only the end mark.
    auto* out = new (std::nothrow) SEngineErrorDescriptor[s->findings.size() + 1];
    if (!out) return nullptr;
    size_t i = 0;
    for (const SEngineFinding& f : s->findings) out[i++] = {f.start, f.length, {0, 0}, f.kinds, f.suggestions};
    // The start of -1 is what ends a reader's walk of the array.
    out[i] = {-1, -1, {-1, -1}, 0, 0};
    return out;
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
    // Pairs with the strdup of DonneExplicationAnalyse, which allocates with malloc.
    std::free(text);
}
ENGINE_CALL void DetruisVecteurEntiers(int*) {}
ENGINE_CALL void DetruisDescripteursErreurs(SEngineErrorDescriptor* descriptors)
{
    // Pairs with the new[] of DonnePositionsErreurs.
    delete[] descriptors;
}
ENGINE_CALL void DetruisDescripteursMots(void*) {}
ENGINE_CALL void DetruisResultatAnalyse(SEngineAnalysis* result)
{
    // Deletes through SResult so the object AnalyseGrammaticale made is destroyed as its own type.
    delete static_cast<SResult*>(result);
}
ENGINE_CALL void DetruisContexte(EngineContext context)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Taken under the lock so no locked call is mid-way through this context while it is deleted.
    delete static_cast<SContext*>(context);
}
