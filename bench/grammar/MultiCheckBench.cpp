// Checking French and Spanish through GrammarMulti beside what a user of the
// same components would run: Grammalecte's getParagraphErrors in a warm
// Python (timed there, so the pipe to our checker process is ours to pay),
// and hunspell-es spelling each word and suggesting for the unknown ones.
#include <hunspell/hunspell.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CGrammaticalCorrector.h"
#include "GrammalecteReference.h"
#include "ModuleLoader.h"

namespace {

// Nine timed rounds; each language also runs one warm-up round before them that is checked but not
// recorded.
constexpr int kRounds = 9;

const std::vector<std::string> kFrench = {
    "Les enfant mange une pomme.",       "Je suis all\xE9 a la plage.",     "Il faut que tu viens demain.",
    "Il sont partis.",                   "Xqzt blorf vrumm.",               "Bonjour , Marie.",
    "Ces enfants jouent dans le jardin.", "Je veux que tu viennes demain.",
};
// The literals are split after a hex escape because an escape runs on through every hex digit that
// follows, and the next letters here are hex digits.
const std::vector<std::string> kSpanish = {
    "El arbol es muy alto.", "Tengo una ermana.", "ayer fui al cine.", "\xBF" "D\xF3nde est\xE1 la estaci\xF3n?",
    "Ma\xF1" "ana vamos a la playa con mis amigos.",
};

// Returns an opened corrector for the language code, or nullptr after reporting a mismatch if the
// plugin, its factory, creation or Open fails.
CGrammaticalCorrector* Corrector(const char* code)
{
    ::setenv("VELMORA_PLUGIN_DIR", GRAMMAR_PLUGIN_DIR, 1);
    // Static, so the plugin is loaded once and shared by both languages; a failed load stays null
    // for every later call.
    static HMODULE plugin = LoadLibrary(GRAMMAR_PLUGIN_DIR "/GrammarMulti.so");
    const auto create = plugin ? GetProcAddressAs<NewGrammaticalCorrectorFunction>(plugin, kNewGrammaticalCorrectorName) : nullptr;
    CGrammaticalCorrector* c = create ? create(code) : nullptr;
    if (!c || !c->Open()) {
        BenchMismatch(std::string("GrammarMulti does not open for ") + code);
        return nullptr;
    }
    return c;
}

using Clock = std::chrono::steady_clock;

// Our checks of the texts: seconds per text, and the errors found.
double Ours(CGrammaticalCorrector* c, const std::vector<std::string>& texts, int& errors)
{
    errors = 0;
    const Clock::time_point start = Clock::now();
    for (const std::string& t : texts) {
        (void)c->ClearErrors();
        if (!c->Check(t.c_str(), nullptr, 0)) BenchMismatch("a check failed");
        errors += c->GetErrorCount();
    }
    // Average seconds per text; for example, five Spanish texts taking 0.01 s in all give 0.002.
    return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(texts.size());
}

// hunspell-es on each word; suggestions for the unknown ones.
double Hunspell(Hunhandle* h, const std::vector<std::string>& texts, int& errors)
{
    errors = 0;
    const Clock::time_point start = Clock::now();
    for (const std::string& t : texts) {
        std::string utf8, word;
        // Running one past the end reads a space there, so a word at the end of the text is still
        // spelled.
        for (size_t i = 0; i <= t.size(); ++i) {
            const unsigned char c = i < t.size() ? static_cast<unsigned char>(t[i]) : ' ';
            // Bytes 0xC0 and above count as letters, except 0xD7 and 0xF7; bytes 0x80 to 0xBF,
            // digits and punctuation end a word.
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
            if (letter) {
                if (c < 0x80) word += static_cast<char>(c);
                else {
                    // Re-encodes a single-byte letter as two UTF-8 bytes; for example, 0xC8 gives
                    // 0xC0|3 = 0xC3 and 0x80|0x08 = 0x88.
                    word += static_cast<char>(0xC0 | (c >> 6));
                    word += static_cast<char>(0x80 | (c & 0x3F));
                }
                continue;
            }
            // A separator with no word before it, such as a second space, is skipped.
            if (word.empty()) continue;
            if (!Hunspell_spell(h, word.c_str())) {
                char** suggestions = nullptr;
                // Suggestions are computed only to pay their cost and are freed at once; each
                // unknown word adds one error.
                const int n = Hunspell_suggest(h, &suggestions, word.c_str());
                Hunspell_free_list(h, &suggestions, n);
                ++errors;
            }
            word.clear();
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(texts.size());
}

BenchRounds French()
{
    CGrammaticalCorrector* c = Corrector("FRA");
    CPythonReference python;
    BenchRounds r;
    if (!c) return r;
    // Round -1 is the warm-up. Since -1 % 2 is -1 in C++, it runs the reference first; even rounds
    // run ours first and odd rounds the reference first.
    for (int round = -1; round < kRounds; ++round) {
        int ours = 0, ref = 0;
        double o, f;
        if (round % 2 == 0) {
            o = Ours(c, kFrench, ours);
            f = python.Check(kFrench, ref);
        } else {
            f = python.Check(kFrench, ref);
            o = Ours(c, kFrench, ours);
        }
        // Checked in every round, the warm-up included.
        BENCH_EXPECT(ours > 0 && ref > 0, "both find errors in the French texts");
        if (round < 0) continue;
        r.ours.push_back(o);
        r.ref.push_back(f);
    }
    return r;
}

BenchRounds Spanish()
{
    CGrammaticalCorrector* c = Corrector("ESP");
    // Without the system es_ES dictionary, or without a corrector, the result has no rounds.
    Hunhandle* h = Hunspell_create("/usr/share/hunspell/es_ES.aff", "/usr/share/hunspell/es_ES.dic");
    BenchRounds r;
    if (!c || !h) return r;
    for (int round = -1; round < kRounds; ++round) {
        int ours = 0, ref = 0;
        double o, f;
        if (round % 2 == 0) {
            o = Ours(c, kSpanish, ours);
            f = Hunspell(h, kSpanish, ref);
        } else {
            f = Hunspell(h, kSpanish, ref);
            o = Ours(c, kSpanish, ours);
        }
        // Ours also flags the lower-case start.
        BENCH_EXPECT(ours == ref + 1, "the same unknown words");
        if (round < 0) continue;
        r.ours.push_back(o);
        r.ref.push_back(f);
    }
    Hunspell_destroy(h);
    return r;
}

// Both statics are set up on the first call, French then Spanish, whichever language is asked for.
// All four registered benchmarks then report these same measurements.
const BenchRounds& Rounds(bool french)
{
    static const BenchRounds fra = French();
    static const BenchRounds esp = Spanish();
    return french ? fra : esp;
}

// Runs at static initialisation. For each language it registers an ours/ and a ref/ benchmark,
// each run once with manual time in microseconds.
[[maybe_unused]] const bool kRegistered = [] {
    for (bool french : {true, false}) {
        const std::string work = french ? "check French (FRA)" : "check Spanish (ESP)";
        benchmark::RegisterBenchmark(("ours/" + work).c_str(), [french](benchmark::State& state) {
            ReportRounds(state, Rounds(french), true, 1.1);
        })->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
        benchmark::RegisterBenchmark(("ref/" + work).c_str(), [french](benchmark::State& state) {
            ReportRounds(state, Rounds(french), false, 1.1);
        })->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
    }
    return true;
}();

}  // namespace
