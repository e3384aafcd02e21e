// Shared by the benchmark programs: each piece of work is timed as
// "ours/<work>" and, in the same run, as "ref/<work>" (the reference a user
// would pick instead); the program prints our time over the reference's for
// each pair. A benchmark whose output differs from the reference's calls
// BenchMismatch, and the program then fails.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

void BenchMismatch(const std::string& what);

#define BENCH_EXPECT(condition, what)                          \
    do {                                                       \
        if (!(condition)) BenchMismatch(std::string(what));    \
    } while (0)

// Seconds per piece of work, one per round, ours and the reference's taken in
// turn in the same run.
struct BenchRounds {
    std::vector<double> ours, ref;
};

inline double BenchMedian(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median round as the benchmark's time, the fastest round as "min_ms";
// on our side also the lowest and highest ratio of a round, the goal (when
// there is one) and the number of rounds.
inline void ReportRounds(benchmark::State& state, const BenchRounds& r, bool ours, double goal)
{
    const std::vector<double>& side = ours ? r.ours : r.ref;
    const double median = BenchMedian(side);
    for (auto _ : state) state.SetIterationTime(median);
    state.counters["min_ms"] = *std::min_element(side.begin(), side.end()) * 1e3;
    if (!ours) return;
    std::vector<double> ratios;
    for (size_t i = 0; i < r.ours.size(); ++i) ratios.push_back(r.ours[i] / r.ref[i]);
    state.counters["ratio_lo"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_hi"] = *std::max_element(ratios.begin(), ratios.end());
    if (goal > 0) state.counters["goal"] = goal;
    state.counters["rounds"] = static_cast<double>(r.ours.size());
}

// Wall-clock seconds of one call of work.
template <class Work>
double BenchSeconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rounds of ours and the reference in turns, the side that goes first
// alternating, so that a cold first run or a slow moment hits both; each
// call answers the seconds its work took.
constexpr int kBenchRounds = 7;
inline BenchRounds TimeRounds(const std::function<double()>& ours, const std::function<double()>& ref,
                              int rounds = kBenchRounds)
{
    BenchRounds r;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            r.ours.push_back(ours());
            r.ref.push_back(ref());
        } else {
            r.ref.push_back(ref());
            r.ours.push_back(ours());
        }
    }
    return r;
}

// Registers "ours/<work>" and "ref/<work>", which report the same rounds,
// measured once by whichever of the two runs first.
inline void RegisterRounds(const std::string& work, double goal, std::function<BenchRounds()> measure,
                           benchmark::TimeUnit unit = benchmark::kMillisecond)
{
    auto kept = std::make_shared<std::optional<BenchRounds>>();
    auto rounds = [kept, measure]() -> const BenchRounds& {
        if (!*kept) *kept = measure();
        return **kept;
    };
    for (const bool ours : {true, false})
        benchmark::RegisterBenchmark(((ours ? "ours/" : "ref/") + work).c_str(),
                                     [rounds, ours, goal](benchmark::State& state) {
                                         ReportRounds(state, rounds(), ours, goal);
                                     })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(unit);
}
