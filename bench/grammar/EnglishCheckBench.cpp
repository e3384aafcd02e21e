// Checking English sentences: a Check through GrammarEnglish (American, on
// our engine library) beside what a user of the same components would run,
// a link-grammar parse that allows null links plus hunspell on every word.
// Right sentences take one parse each way; a wrong one makes our engine
// parse again for each repair it tries.
#include <hunspell/hunspell.h>
#include <link-grammar/link-includes.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CGrammaticalCorrector.h"
#include "ModuleLoader.h"

namespace {

// Number of timed rounds for each sentence set; InTurns runs one extra warm-up round, numbered -1,
// and drops its times.
constexpr int kRounds = 9;

const std::vector<std::string> kRight = {
    "He goes to school every day.",
    "The children are playing in the garden.",
    "Where do you live?",
    "I like the color red.",
};
const std::vector<std::string> kWrong = {
    "He go to school every day.", "I have two cat.",        "He has went home.",       "I saw a elephant.",
    "I like the the cinema.",     "I recieve many letters.", "Where you live?",         "I like the colour red.",
};

// Made once, on the first call; when the plugin, its factory or Open fails, nullptr is cached, and
// every later call returns it without loading again.
CGrammaticalCorrector* Corrector()
{
    static CGrammaticalCorrector* corrector = [] {
        ::setenv("VELMORA_PLUGIN_DIR", GRAMMAR_PLUGIN_DIR, 1);
        HMODULE plugin = LoadLibrary(GRAMMAR_PLUGIN_DIR "/GrammarEnglish.so");
        const auto create = plugin ? GetProcAddressAs<NewGrammaticalCorrectorFunction>(plugin, kNewGrammaticalCorrectorName) : nullptr;
        CGrammaticalCorrector* c = create ? create("AME") : nullptr;
        if (!c || !c->Open()) {
            BenchMismatch("GrammarEnglish does not open on its engine");
            return static_cast<CGrammaticalCorrector*>(nullptr);
        }
        return c;
    }();
    return corrector;
}

// Error handler for link-grammar that drops every message, so parsing prints nothing while it is
// being timed.
void Quiet(lg_errinfo*, void*)
{
}

struct SReference {
    Dictionary dictionary = nullptr;
    Parse_Options options = nullptr;
    Hunhandle* spelling = nullptr;
};

const SReference& Reference()
{
    // Built once; the parse options are shared by every Ref call, which is why Ref sets the
    // null-count range again on each call.
    static const SReference r = [] {
        lg_error_set_handler(Quiet, nullptr);
        SReference made;
        made.dictionary = dictionary_create_lang("en");
        made.options = parse_options_create();
        parse_options_set_verbosity(made.options, 0);
        parse_options_set_linkage_limit(made.options, 50);
        made.spelling = Hunspell_create("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
        if (!made.dictionary || !made.spelling) BenchMismatch("link-grammar or hunspell data is missing");
        return made;
    }();
    return r;
}

// Errors our Check finds in the sentence.
int Ours(const std::string& sentence)
{
    CGrammaticalCorrector* c = Corrector();
    // Returns -1 when there is no corrector or Check fails; Time counts only results above zero,
    // so such a sentence counts as not flagged.
    if (!c || !c->Check(sentence.c_str(), nullptr, 0)) return -1;
    return c->GetErrorCount();
}

// Null links of the best parse plus words hunspell does not know.
int Ref(const std::string& sentence)
{
    const SReference& r = Reference();
    int found = 0;
    std::string word;
    // Runs one step past the end, reading a space there, so a word that ends the string is still
    // spelled.
    for (size_t i = 0; i <= sentence.size(); ++i) {
        const char c = i < sentence.size() ? sentence[i] : ' ';
        // A word is a run of ASCII letters and apostrophes, so "don't" stays one word; any other
        // byte ends the word, and Hunspell_spell returning 0 counts it as unknown.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'') {
            word += c;
        } else if (!word.empty()) {
            found += Hunspell_spell(r.spelling, word.c_str()) == 0;
            word.clear();
        }
    }
    Sentence s = sentence_create(sentence.c_str(), r.dictionary);
    parse_options_set_min_null_count(r.options, 0);
    parse_options_set_max_null_count(r.options, 40);
    // The null count is added only when splitting succeeds and the parse finds at least one
    // linkage; otherwise only the spelling count is returned.
    if (sentence_split(s, r.options) == 0 && sentence_parse(s, r.options) > 0) found += sentence_null_count(s);
    sentence_delete(s);
    return found;
}

using Clock = std::chrono::steady_clock;

// Returns the mean seconds per sentence, and sets flagged to the number of sentences whose check
// returned more than zero.
double Time(const std::function<int(const std::string&)>& check, const std::vector<std::string>& sentences, int& flagged)
{
    flagged = 0;
    const Clock::time_point start = Clock::now();
    for (const std::string& s : sentences) flagged += check(s) > 0;
    return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(sentences.size());
}

// Ours and the reference in turns, after a round of warming up.
BenchRounds InTurns(const std::vector<std::string>& sentences, bool wrong)
{
    BenchRounds r;
    // round % 2 is -1 for the warm-up, so that round runs the reference first; rounds 0, 2, 4, 6
    // and 8 run ours first, and rounds 1, 3, 5 and 7 run the reference first.
    for (int round = -1; round < kRounds; ++round) {
        int oursFlagged = 0, refFlagged = 0;
        double o, f;
        if (round % 2 == 0) {
            o = Time(Ours, sentences, oursFlagged);
            f = Time(Ref, sentences, refFlagged);
        } else {
            f = Time(Ref, sentences, refFlagged);
            o = Time(Ours, sentences, oursFlagged);
        }
        // Both sides must flag every wrong sentence and no right one; the warm-up round is checked
        // as well.
        const int expected = wrong ? static_cast<int>(sentences.size()) : 0;
        BENCH_EXPECT(oursFlagged == expected && refFlagged == expected,
                     std::string(wrong ? "every wrong" : "no right") + " sentence is flagged by both");
        if (round < 0) continue;
        r.ours.push_back(o);
        r.ref.push_back(f);
    }
    return r;
}

const BenchRounds& Rounds(bool wrong)
{
    // Control passes through both declarations on the first call, so that call runs InTurns for
    // both sets; later calls, from either the ours/ or the ref/ benchmark, reuse the results.
    static const BenchRounds right = InTurns(kRight, false);
    static const BenchRounds bad = InTurns(kWrong, true);
    return wrong ? bad : right;
}

[[maybe_unused]] const bool kRegistered = [] {
    for (bool wrong : {false, true}) {
        const std::string work = wrong ? "check wrong sentences" : "check right sentences";
        const double goal = wrong ? 4.0 : 1.2;
        // One iteration with manual time: the times come from the precomputed rounds that
        // ReportRounds is given.
        benchmark::RegisterBenchmark(("ours/" + work).c_str(), [wrong, goal](benchmark::State& state) {
            ReportRounds(state, Rounds(wrong), true, goal);
        })->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
        benchmark::RegisterBenchmark(("ref/" + work).c_str(), [wrong, goal](benchmark::State& state) {
            ReportRounds(state, Rounds(wrong), false, goal);
        })->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
    }
    return true;
}();

}  // namespace
