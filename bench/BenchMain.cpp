// The main of every benchmark program: runs the benchmarks, then prints the
// ratio of "ours/<work>" to "ref/<work>" and fails on a mismatch.
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"

namespace {

// Mismatches may be reported from any benchmark thread, so the list is guarded by g_lock.
std::mutex g_lock;
std::vector<std::string> g_mismatches;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Errored runs and aggregate rows are skipped; only iteration runs give times.
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            const std::string side = name.substr(0, slash);
            // The work keeps everything after the first slash, so "ours/ini_get/100k/set-text"
            // pairs with "ref/ini_get/100k/set-text".
            const std::string work = name.substr(slash + 1);
            if (side == "ours") m_times[work].first = run.GetAdjustedRealTime();
            else if (side == "ref") m_times[work].second = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const
    {
        std::printf("\n%-48s %14s %14s %9s\n", "work", "ours", "reference", "ratio");
        for (const auto& [work, times] : m_times) {
            // A work timed on one side only keeps 0 for the other from the map's default pair and
            // is not printed.
            if (times.first <= 0 || times.second <= 0) continue;
            std::printf("%-48s %14.3f %14.3f %8.2fx\n", work.c_str(), times.first, times.second,
                        times.first / times.second);
        }
    }

private:
    std::map<std::string, std::pair<double, double>> m_times;
};

}  // namespace

void BenchMismatch(const std::string& what)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_mismatches.push_back(what);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the program with status 2 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatios();
    std::lock_guard<std::mutex> hold(g_lock);
    for (const std::string& m : g_mismatches) std::fprintf(stderr, "MISMATCH: %s\n", m.c_str());
    // Any mismatch makes the exit status 1, after the ratios are printed.
    return g_mismatches.empty() ? 0 : 1;
}
