// The keyed record collections. Loading a DWORD-keyed collection of 100,000
// CResMedia2000Entry records (two names each) from a CMemFile, against a hand
// loop that decodes the same bytes, with the same checks against the end of
// the data, into a std::vector; goal: within 2x. The clock of each load stops
// before its records are freed. The sorted Find of 4,096 keys (half of them
// present) among 100,000, against std::lower_bound over the same keys; goal:
// within 1.2x. Ours and the reference are timed in turns over several rounds
// (the side that goes first alternates); each side reports its median, and
// the spread of the per-round ratios is given as counters. Before timing,
// the two loads and the two searches are compared.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CKeyedObArray.h"
#include "CMemFile.h"
#include "CResMedia2000Entry.h"

namespace {

using EntryList = CKeyedObArray<DWORD, CResMedia2000Entry>;

constexpr DWORD kEntries = 100000;
constexpr int kRounds = 9;

// --- Timing in turns ------------------------------------------------------------

using Rounds = BenchRounds;  // seconds per operation, one per round

using Clock = std::chrono::steady_clock;

// Seconds since start.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Times ops operations of each side per round, for kRounds rounds after one
// round of warming up. Each operation gives the seconds it took.
Rounds InTurns(const std::function<double()>& ours, const std::function<double()>& ref, int ops)
{
    auto time = [ops](const std::function<double()>& work) {
        double total = 0;
        for (int i = 0; i < ops; ++i) total += work();
        return total / ops;
    };
    Rounds r;
    for (int round = -1; round < kRounds; ++round) {
        double o, f;
        if (round % 2 == 0) {
            o = time(ours);
            f = time(ref);
        } else {
            f = time(ref);
            o = time(ours);
        }
        if (round < 0) continue;
        r.ours.push_back(o);
        r.ref.push_back(f);
    }
    return r;
}

// Reports one side's median as the benchmark's time; on our side, the
// lowest and highest per-round ratio and the goal.
void Report(benchmark::State& state, const Rounds& r, bool ours, double goal)
{
    ReportRounds(state, r, ours, goal);
}

// --- The data -----------------------------------------------------------------------

std::u16string Name(const char* prefix, DWORD i)
{
    const std::string s = prefix + std::to_string(i);
    return std::u16string(s.begin(), s.end());
}

// The collection's bytes: keys 3 * i, two names (languages 2 and 7) of 15 to
// 20 characters, a video reference.
const std::vector<BYTE>& EntryBytes()
{
    static const std::vector<BYTE> bytes = [] {
        EntryList list;
        for (DWORD i = 0; i < kEntries; ++i) {
            CResMedia2000Entry* e = list.AddNew(3 * i);
            e->m_byGroup = BYTE(i % 7);
            CxWcpString* a = e->m_Name.Add(2);
            a->m_Text = Name("Video number ", i).c_str();
            CxWcpString* b = e->m_Name.Add(7);
            b->m_CodePage = 1253;
            b->m_Text = Name("Numero de video ", i).c_str();
            e->m_Media = CMediaRef(3, 2000, (1u << 20) | i);
        }
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        list.Serialize(ar);
        ar.Close();
        return file.GetData();
    }();
    return bytes;
}

// The reference's records.
struct RefText {
    BYTE language = 0;
    WORD codePage = 0;
    std::u16string text;
};
struct RefEntry {
    DWORD key = 0;
    BYTE group = 0;
    bool sortedNames = false;
    std::vector<RefText> names;
    BYTE kind = 0;
    WORD type = 0;
    DWORD mediaId = 0;
};

// A reader over the bytes that refuses to read past their end.
class Reader {
public:
    explicit Reader(const std::vector<BYTE>& bytes) : m_p(bytes.data()), m_end(bytes.data() + bytes.size()) {}
    bool Has(size_t n) const { return size_t(m_end - m_p) >= n; }
    template <typename T>
    bool Get(T& v)
    {
        if (!Has(sizeof(T))) return false;
        T x = 0;
        for (size_t i = 0; i < sizeof(T); ++i) x = T(x | (T(m_p[i]) << (8 * i)));
        v = x;
        m_p += sizeof(T);
        return true;
    }
    const BYTE* Take(size_t n)
    {
        if (!Has(n)) return nullptr;
        const BYTE* p = m_p;
        m_p += n;
        return p;
    }

private:
    const BYTE* m_p;
    const BYTE* m_end;
};

// The collection's form decoded by hand; false on bytes that end early or a
// key count that is not the record count.
bool RefLoad(const std::vector<BYTE>& bytes, std::vector<RefEntry>& out)
{
    out.clear();
    Reader r(bytes);
    DWORD n, size, count, grow;
    BYTE sorted;
    if (!r.Get(n) || !r.Get(sorted)) return false;
    if (n == 0) return true;
    if (!r.Get(size) || !r.Get(count) || !r.Get(grow) || count != n || !r.Has(size_t(n) * 4)) return false;
    out.reserve(n);
    for (DWORD i = 0; i < n; ++i) {
        RefEntry e;
        r.Get(e.key);
        out.push_back(std::move(e));
    }
    for (RefEntry& e : out) {
        DWORD names;
        if (!r.Get(e.group) || !r.Get(names) || !r.Get(sorted)) return false;
        e.sortedNames = sorted != 0;
        if (names) {
            if (!r.Get(size) || !r.Get(count) || !r.Get(grow) || count != names) return false;
            const BYTE* languages = r.Take(names);
            if (!languages) return false;
            e.names.resize(names);
            for (DWORD k = 0; k < names; ++k) {
                RefText& t = e.names[k];
                t.language = languages[k];
                DWORD units;
                if (!r.Get(t.codePage) || !r.Get(units)) return false;
                const BYTE* p = r.Take(size_t(units) * 2);
                if (!p) return false;
                t.text.resize(units);
                for (DWORD u = 0; u < units; ++u) t.text[u] = char16_t(p[2 * u] | (p[2 * u + 1] << 8));
            }
        }
        if (!r.Get(e.kind) || !r.Get(e.type) || !r.Get(e.mediaId)) return false;
    }
    return true;
}

bool Ours(CMemFile& file, EntryList& list)
{
    try {
        file.Seek(0, CFile::begin);
        CArchive ar(&file, CArchive::load);
        list.Serialize(ar);
        return true;
    } catch (const CException&) {
        return false;
    }
}

bool SameEntries(const EntryList& ours, const std::vector<RefEntry>& ref)
{
    if (ours.GetCount() != ref.size()) return false;
    for (DWORD i = 0; i < ours.GetCount(); ++i) {
        const CResMedia2000Entry& a = *ours.GetAt(i);
        const RefEntry& b = ref[i];
        if (ours.GetKeyAt(i) != b.key || a.m_byGroup != b.group || a.m_Name.GetCount() != b.names.size() ||
            a.m_Media.m_byKind != b.kind || a.m_Media.m_wType != b.type || a.m_Media.m_dwMediaId != b.mediaId)
            return false;
        for (DWORD k = 0; k < a.m_Name.GetCount(); ++k) {
            const CxWcpString& t = *a.m_Name.GetAt(k);
            if (a.m_Name.GetKeyAt(k) != b.names[k].language || t.m_CodePage != b.names[k].codePage ||
                std::u16string(t.m_Text.GetString()) != b.names[k].text)
                return false;
        }
    }
    return true;
}

const Rounds& LoadRounds()
{
    static const Rounds rounds = [] {
        CMemFile file(EntryBytes());
        {
            EntryList check;
            std::vector<RefEntry> ref;
            BENCH_EXPECT(Ours(file, check), "load: ours failed");
            BENCH_EXPECT(RefLoad(EntryBytes(), ref), "load: the hand loop failed");
            BENCH_EXPECT(SameEntries(check, ref), "load: the two loads differ");
        }
        // The load alone: each side's records are freed after the clock stops.
        return InTurns(
            [&] {
                EntryList list;
                const auto start = Clock::now();
                benchmark::DoNotOptimize(Ours(file, list));
                benchmark::DoNotOptimize(list.GetCount());
                return Since(start);
            },
            [&] {
                std::vector<RefEntry> ref;
                const auto start = Clock::now();
                benchmark::DoNotOptimize(RefLoad(EntryBytes(), ref));
                benchmark::DoNotOptimize(ref.data());
                return Since(start);
            },
            1);
    }();
    return rounds;
}

// --- Sorted look-up -------------------------------------------------------------------

struct Keys {
    EntryList list;
    std::vector<DWORD> keys;
    std::vector<DWORD> queries;  // half present, half between keys
};

const Keys& SortedKeys()
{
    static const Keys* keys = [] {
        auto* k = new Keys;
        for (DWORD i = 0; i < kEntries; ++i) {
            k->list.AddNew(3 * i);
            k->keys.push_back(3 * i);
        }
        k->list.SetSorted(true);
        std::mt19937 gen(45);
        for (int i = 0; i < 4096; ++i) k->queries.push_back(3 * (gen() % kEntries) + (i % 2));
        return k;
    }();
    return *keys;
}

DWORD OursFind(const Keys& k)
{
    DWORD sum = 0;
    for (DWORD q : k.queries) {
        DWORD index;
        sum += k.list.Find(q, &index) ? index : 0xFFFFFFFF;
    }
    return sum;
}

DWORD RefFind(const Keys& k)
{
    DWORD sum = 0;
    for (DWORD q : k.queries) {
        const auto it = std::lower_bound(k.keys.begin(), k.keys.end(), q);
        sum += it != k.keys.end() && *it == q ? DWORD(it - k.keys.begin()) : 0xFFFFFFFF;
    }
    return sum;
}

const Rounds& FindRounds()
{
    static const Rounds rounds = [] {
        const Keys& k = SortedKeys();
        BENCH_EXPECT(OursFind(k) == RefFind(k), "find: the two searches differ");
        const double queries = double(k.queries.size());
        auto timed = [&k](DWORD (*find)(const Keys&)) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(find(k));
            return Since(start);
        };
        Rounds r = InTurns([&] { return timed(OursFind); }, [&] { return timed(RefFind); }, 200);
        for (double& t : r.ours) t /= queries;  // per look-up
        for (double& t : r.ref) t /= queries;
        return r;
    }();
    return rounds;
}

void OursLoad(benchmark::State& state) { Report(state, LoadRounds(), true, 2.0); }
void RefLoadBench(benchmark::State& state) { Report(state, LoadRounds(), false, 2.0); }
void OursSortedFind(benchmark::State& state) { Report(state, FindRounds(), true, 1.2); }
void RefSortedFind(benchmark::State& state) { Report(state, FindRounds(), false, 1.2); }

}  // namespace

BENCHMARK(OursLoad)->Name("ours/entries_load_100000")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RefLoadBench)->Name("ref/entries_load_100000")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OursSortedFind)->Name("ours/sorted_find_100000")->UseManualTime()->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK(RefSortedFind)->Name("ref/sorted_find_100000")->UseManualTime()->Iterations(1)->Unit(benchmark::kNanosecond);
