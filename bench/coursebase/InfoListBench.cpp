// The info lists. GetResourceByte of a type-8 list whose index holds 50,000
// resource numbers, called through the base class as the host calls it,
// against std::unordered_map::find over the same numbers and bytes; goal:
// within 1.5x. 4,096 look-ups a round, half of them numbers of the index,
// half numbers it lacks. Ours and the reference are timed in turns over
// several rounds (the side that goes first alternates); each side reports its
// median per look-up, and the spread of the per-round ratios is given as
// counters. Before timing, the two answers are compared.
#include <algorithm>
#include <chrono>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BenchSupport.h"
#include "CMemFile.h"
#include "CResVideoQuestionsInfos.h"

namespace {

constexpr DWORD kEntries = 50000;
constexpr int kQueries = 4096;
constexpr int kRounds = 9;

using Clock = std::chrono::steady_clock;

using Rounds = BenchRounds;  // seconds per look-up, one per round

struct Data {
    CResVideoQuestionsInfos list;
    std::unordered_map<DWORD, BYTE> map;
    std::vector<DWORD> queries;
};

// Resource numbers drawn from the 20-bit range, each once; the byte of
// each is its question count.
const Data& TheData()
{
    static const Data* data = [] {
        auto* d = new Data;
        std::mt19937 gen(8);
        std::unordered_set<DWORD> used;
        CResByteIndex made;
        while (made.m_Ids.GetSize() < kEntries) {
            const DWORD id = gen() & 0xFFFFF;
            if (!used.insert(id).second) continue;
            const BYTE count = BYTE(gen() % 40 + 1);
            made.m_Ids.Add(id);
            made.m_Values.Add(count);
            d->map.emplace(id, count);
        }
        // Through the archive, as a list loads its index.
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            made.Serialize(ar);
        }
        file.Seek(0, CFile::begin);
        CArchive ar(&file, CArchive::load);
        d->list.m_Index.Serialize(ar);
        for (int i = 0; i < kQueries; ++i) {
            if (i % 2 == 0) {
                d->queries.push_back(made.m_Ids.GetAt(gen() % kEntries));
            } else {
                DWORD id;
                do id = gen() & 0xFFFFF;
                while (used.count(id));
                d->queries.push_back(id);
            }
        }
        return d;
    }();
    return *data;
}

DWORD Ours(const Data& d)
{
    CResInfoList& list = const_cast<CResVideoQuestionsInfos&>(d.list);
    DWORD sum = 0;
    for (DWORD q : d.queries) sum = sum * 31 + list.GetResourceByte(q);
    return sum;
}

DWORD Ref(const Data& d)
{
    DWORD sum = 0;
    for (DWORD q : d.queries) {
        const auto it = d.map.find(q);
        sum = sum * 31 + (it != d.map.end() ? it->second : 0);
    }
    return sum;
}

double Timed(DWORD (*work)(const Data&), int repeats)
{
    const Data& d = TheData();
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) benchmark::DoNotOptimize(work(d));
    return std::chrono::duration<double>(Clock::now() - start).count() / (double(repeats) * kQueries);
}

const Rounds& LookupRounds()
{
    static const Rounds rounds = [] {
        BENCH_EXPECT(Ours(TheData()) == Ref(TheData()), "GetResourceByte: the two answers differ");
        Rounds r;
        for (int round = -1; round < kRounds; ++round) {
            double o, f;
            if (round % 2 == 0) {
                o = Timed(Ours, 200);
                f = Timed(Ref, 200);
            } else {
                f = Timed(Ref, 200);
                o = Timed(Ours, 200);
            }
            if (round < 0) continue;  // warming up
            r.ours.push_back(o);
            r.ref.push_back(f);
        }
        return r;
    }();
    return rounds;
}

void Report(benchmark::State& state, bool ours)
{
    const Rounds& r = LookupRounds();
    ReportRounds(state, r, ours, 1.5);
}

void OursGetResourceByte(benchmark::State& state) { Report(state, true); }
void RefUnorderedMapFind(benchmark::State& state) { Report(state, false); }

}  // namespace

BENCHMARK(OursGetResourceByte)
    ->Name("ours/get_resource_byte_50000")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kNanosecond);
BENCHMARK(RefUnorderedMapFind)
    ->Name("ref/get_resource_byte_50000")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kNanosecond);
