// Shared by the benchmark programs: each piece of work is timed as
// "ours/<work>" and, in the same run, as "ref/<work>" (the reference a user
// would pick instead); the program prints our time over the reference's for
// each pair. A benchmark whose output differs from the reference's calls
// BenchMismatch, and the program then fails.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

void BenchMismatch(const std::string& what);

#define BENCH_EXPECT(condition, what)                          \
    do {                                                       \
        if (!(condition)) BenchMismatch(std::string(what));    \
    } while (0)
