// Shared by the benchmark programs: each piece of work is timed as
// "ours/<work>" and, in the same run, as "ref/<work>" (the reference a user
// would pick instead); the program prints our time over the reference's for
// each pair. A benchmark whose output differs from the reference's calls
// BenchMismatch, and the program then fails.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The median round as the benchmark's time; on our side also the lowest and
// highest ratio of a round, the goal and the number of rounds.
inline void ReportRounds(benchmark::State& state, const BenchRounds& r, bool ours, double goal)
{
    const double median = BenchMedian(ours ? r.ours : r.ref);
    for (auto _ : state) state.SetIterationTime(median);
    if (!ours) return;
    std::vector<double> ratios;
    for (size_t i = 0; i < r.ours.size(); ++i) ratios.push_back(r.ours[i] / r.ref[i]);
    state.counters["ratio_lo"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_hi"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["goal"] = goal;
    state.counters["rounds"] = static_cast<double>(r.ours.size());
}
