// Conjugating every verb of a list in every mode and tense through a
// conjugator library's exports, every element read (text, type, space):
// the test conjugator's list now, and bench/verbs/<CODE>.txt for each
// language library built beside the course host. French and Italian beside
// libverbiste: the verbs of the list it knows, ours in every mode and tense
// we have, libverbiste in every simple tense it has (every template of each
// verb), its dictionary loaded beforehand; in turns over rounds. The other languages have no such
// library: their counters give our time per verb against the goal of 50 us
// per verb (all its tenses) and per list against 5 s, without a ratio.
#include <verbiste/FrenchVerbDictionary.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CConjuBibliotheque.h"

namespace {

struct Results {
    std::vector<std::string> texts;
    std::vector<int> marks;  // per tense: 1 conjugated, 0 not; per element: type * 2 + space
    bool operator==(const Results&) const = default;
};

struct Lot {
    std::string label;
    CConjuBibliotheque library;
    std::vector<CString> verbs;
    std::vector<int> tenses;  // tenses per mode
    Results expected;
};

void ConjugateAll(const Lot& lot, const std::vector<CString>& verbs, Results& out)
{
    const CConjuBibliotheque& b = lot.library;
    for (const CString& verb : verbs) {
        for (int mode = 0; mode < static_cast<int>(lot.tenses.size()); ++mode) {
            for (int tense = 0; tense < lot.tenses[static_cast<size_t>(mode)]; ++tense) {
                const bool ok = b.Conjugue(verb, 0, mode, tense, 2, 2, 0);
                out.marks.push_back(ok ? 1 : 0);
                const int persons = b.NombrePersonnes();
                for (int p = 0; p < persons; ++p) {
                    const int forms = b.NombreFormes(p);
                    for (int f = 0; f < forms; ++f) {
                        const int elements = b.NombreElements(p, f);
                        for (int e = 0; e < elements; ++e) {
                            out.texts.push_back(b.AccesElementChaine(p, f, e).str());
                            out.marks.push_back(b.AccesElementType(p, f, e) * 2 +
                                                (b.AccesElementEspaceApres(p, f, e) ? 1 : 0));
                        }
                    }
                }
            }
        }
    }
}

void ConjugateAll(const Lot& lot, Results& out) { ConjugateAll(lot, lot.verbs, out); }

void Ours(benchmark::State& state, Lot* lot)
{
    Results first;
    ConjugateAll(*lot, first);
    BENCH_EXPECT(first == lot->expected, lot->label + ": the same results on every run");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Results out;
        // The harness's own vectors do not grow inside the timing.
        out.texts.reserve(lot->expected.texts.size());
        out.marks.reserve(lot->expected.marks.size());
        ConjugateAll(*lot, out);
        benchmark::DoNotOptimize(out.texts.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perList = seconds / static_cast<double>(state.iterations());
    state.counters["verbs"] = static_cast<double>(lot->verbs.size());
    state.counters["us_per_verb"] = perList * 1e6 / static_cast<double>(lot->verbs.size());
    state.counters["goal_us_per_verb"] = 50;
    state.counters["s_per_list"] = perList;
    state.counters["goal_s_per_list"] = 5;
}

// libverbiste with its dictionary of a language and the verbs of a list it knows.
struct Verbiste {
    std::unique_ptr<verbiste::FrenchVerbDictionary> dictionary;
    struct Verb {
        std::string radical;
        const ::TemplateSpec* model;
        bool aspirateH;
    };
    std::vector<Verb> verbs;
    std::vector<CString> known;  // the verbs of the list it knows, for ours to conjugate the same

    Verbiste(verbiste::FrenchVerbDictionary::Language language, const std::string& verbFile)
    {
        std::string conjugations, verbList;
        verbiste::FrenchVerbDictionary::getXMLFilenames(conjugations, verbList, language);
        dictionary = std::make_unique<verbiste::FrenchVerbDictionary>(conjugations, verbList, false, language);
        std::ifstream in(verbFile);
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            const std::set<std::string>& templates = dictionary->getVerbTemplateSet(line);
            CString verb;
            if (!templates.empty() && ConjuDepuisUtf8(line.c_str(), &verb)) known.push_back(verb);
            for (const std::string& name : templates) {
                const ::TemplateSpec* model = dictionary->getTemplate(name);
                if (model)
                    verbs.push_back({verbiste::FrenchVerbDictionary::getRadical(line, name), model,
                                     dictionary->isVerbStartingWithAspirateH(line)});
            }
        }
    }

    // Every simple tense of every verb; the number of words made.
    size_t ConjugateAll() const
    {
        static const std::pair<::Mode, ::Tense> tenses[] = {
            {::INFINITIVE_MODE, ::PRESENT_TENSE},   {::INDICATIVE_MODE, ::PRESENT_TENSE},
            {::INDICATIVE_MODE, ::IMPERFECT_TENSE}, {::INDICATIVE_MODE, ::FUTURE_TENSE},
            {::INDICATIVE_MODE, ::PAST_TENSE},      {::CONDITIONAL_MODE, ::PRESENT_TENSE},
            {::SUBJUNCTIVE_MODE, ::PRESENT_TENSE},  {::SUBJUNCTIVE_MODE, ::IMPERFECT_TENSE},
            {::IMPERATIVE_MODE, ::PRESENT_TENSE},   {::PARTICIPLE_MODE, ::PRESENT_TENSE},
            {::PARTICIPLE_MODE, ::PAST_TENSE},      {::GERUND_MODE, ::PRESENT_TENSE},
        };
        const bool italian = dictionary->getLanguage() == verbiste::FrenchVerbDictionary::ITALIAN;
        size_t words = 0;
        std::vector<std::vector<std::string>> persons;
        for (const Verb& v : verbs)
            for (const auto& [mode, tense] : tenses) {
                if (mode == ::GERUND_MODE && !italian) continue;
                persons.clear();
                if (!dictionary->generateTense(v.radical, *v.model, mode, tense, persons, false, v.aspirateH, italian))
                    continue;
                for (const auto& person : persons) words += person.size();
            }
        return words;
    }
};

// Ours (the lot) and libverbiste over the same list, in turns.
void RegisterAgainstVerbiste(Lot* lot, verbiste::FrenchVerbDictionary::Language language, const std::string& verbFile)
{
    std::shared_ptr<Verbiste> verbiste;
    try {
        verbiste = std::make_shared<Verbiste>(language, verbFile);
    } catch (const std::exception& e) {
        BenchMismatch(lot->label + ": libverbiste: " + e.what());
        return;
    }
    auto expected = std::make_shared<Results>();
    ConjugateAll(*lot, verbiste->known, *expected);
    std::printf("%s: libverbiste knows %zu of %zu verbs (%zu templates), makes %zu words in its simple tenses; "
                "ours makes %zu of those verbs in all its tenses\n",
                lot->label.c_str(), verbiste->known.size(), lot->verbs.size(), verbiste->verbs.size(),
                verbiste->ConjugateAll(), expected->texts.size());
    RegisterRounds("conjugate_every_tense_vs_libverbiste/" + lot->label, 0, [lot, verbiste, expected] {
        return TimeRounds(
            [lot, verbiste, expected] {
                Results out;
                out.texts.reserve(expected->texts.size());
                out.marks.reserve(expected->marks.size());
                const double s = BenchSeconds([&] { ConjugateAll(*lot, verbiste->known, out); });
                BENCH_EXPECT(out == *expected, lot->label + ": the same results on every run");
                return s;
            },
            [verbiste] { return BenchSeconds([&] { benchmark::DoNotOptimize(verbiste->ConjugateAll()); }); }, 5);
    });
}

std::vector<CString> ReadVerbs(const std::string& path, const std::string& label)
{
    std::vector<CString> verbs;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        CString verb;
        BENCH_EXPECT(ConjuDepuisUtf8(line.c_str(), &verb), label + ": a verb code page 1252 cannot hold: " + line);
        verbs.push_back(verb);
    }
    return verbs;
}

void Register(const std::string& label, const std::string& library, const char* code, const std::string& verbFile)
{
    static std::vector<std::unique_ptr<Lot>> lots;
    auto lot = std::make_unique<Lot>();
    lot->label = label;
    CString why;
    if (!lot->library.Charge(library.c_str(), code, &why)) {
        BenchMismatch(label + ": " + why.str());
        return;
    }
    lot->verbs = ReadVerbs(verbFile, label);
    BENCH_EXPECT(!lot->verbs.empty(), label + ": verbs in " + verbFile);
    CStringArray modes;
    lot->library.EnumereModes(&modes);
    for (INT_PTR m = 0; m < modes.GetSize(); ++m) {
        CStringArray tenses;
        lot->library.EnumereTemps(static_cast<int>(m), &tenses);
        lot->tenses.push_back(static_cast<int>(tenses.GetSize()));
    }
    ConjugateAll(*lot, lot->expected);
    // Per verb against the goal, no reference; French and Italian also beside libverbiste.
    benchmark::RegisterBenchmark(("conjugate_every_tense/" + label).c_str(), Ours, lot.get())
        ->Unit(benchmark::kMicrosecond);
    if (label == "FRA") RegisterAgainstVerbiste(lot.get(), verbiste::FrenchVerbDictionary::FRENCH, verbFile);
    if (label == "ITA") RegisterAgainstVerbiste(lot.get(), verbiste::FrenchVerbDictionary::ITALIAN, verbFile);
    lots.push_back(std::move(lot));
}

const bool registered = [] {
    const std::string source = VELMORA_SOURCE_DIR;
    Register("TEST", std::string(CONJU_ESSAI_DIR) + "/VerbsItalian.so", "ITA",
             source + "/conjugators/tests/TestVerbs.txt");
    for (const char* code : {"ALL", "ITA", "FRA", "DUT", "ESP", "ANG", "AME"}) {
        const std::string library = std::string(CONJU_PLUGIN_DIR) + "/" + ConjuNomBibliotheque(code) + ".so";
        // Every language library is built beside the course host.
        const std::string verbs = source + "/bench/verbs/" + code + ".txt";
        if (!std::filesystem::exists(verbs)) {
            BenchMismatch(std::string(code) + ": no verb list " + verbs);
            continue;
        }
        Register(code, library, code, verbs);
    }
    return true;
}();

}  // namespace
