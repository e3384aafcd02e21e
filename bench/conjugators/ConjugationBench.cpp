// Conjugating every verb of a list in every mode and tense through a
// conjugator library's exports, every element read (text, type, space):
// the test conjugator's list now, and bench/verbs/<CODE>.txt for each
// language library built beside the course host. Reference: a
// straightforward copy of the same results, made beforehand, into
// std::string vectors (what reading them costs without conjugating); the
// counters give our time per verb against the goal of 50 us per verb (all
// its tenses) and per list against 5 s.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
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

void ConjugateAll(const Lot& lot, Results& out)
{
    const CConjuBibliotheque& b = lot.library;
    for (const CString& verb : lot.verbs) {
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

void Ref(benchmark::State& state, Lot* lot)
{
    for (auto _ : state) {
        Results out;
        out.texts.reserve(lot->expected.texts.size());
        out.marks.reserve(lot->expected.marks.size());
        for (const std::string& t : lot->expected.texts) out.texts.push_back(t);
        for (int m : lot->expected.marks) out.marks.push_back(m);
        benchmark::DoNotOptimize(out.texts.data());
    }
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
    benchmark::RegisterBenchmark(("ours/conjugate_every_tense/" + label).c_str(), Ours, lot.get())
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ref/conjugate_every_tense/" + label).c_str(), Ref, lot.get())
        ->Unit(benchmark::kMicrosecond);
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
