// Loading a discipline's grammar (nine CRC-guarded t_Gr_* tables) made up of
// 1,000 points with their titles, 20,000 subpoints, 20,000 parts and 100,000
// links, against reading the same nine files into memory with fread: the
// ratio is the cost of checking and decoding the records. The goal is a load
// of at most 100 ms (the "goal_ms" counter). Before timing, the loaded
// grammar is compared with the one saved and the reference with the files'
// sizes.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CGramV6Impl.h"
#include "CString.h"
#include "PathMap.h"
#include "SystemFolders.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"t_Gr_Points.set", "t_Gr_Titles.set", "t_Gr_Pictures.set", "t_Gr_Subpoints.set",
                              "t_Gr_Parts.set", "t_Gr_SubpointTitles.set", "t_Gr_keywords.set", "t_Gr_Links.set",
                              "t_Gr_Bubbles.set"};

void MakeGrammar(CGramV6Impl& g)
{
    std::mt19937 gen(13);
    for (WORD p = 1; p <= 1000; ++p) {
        CGramPoint point(p);
        point.m_strText = CxWString(("point " + std::to_string(p)).c_str(), 1252);
        g.m_Points.insert(point);
        CGramTitle title(p, 1);
        title.m_strTitle = CxWString(("Grammar point number " + std::to_string(p)).c_str(), 1252);
        g.m_Titles.insert(title);
        for (DWORD n = 1; n <= 20; ++n) {
            CGramSubpoint s(p * 1000u + n);
            s.m_bLevel = BYTE(gen() % 6);
            s.m_dwCategory = 10000000u + gen() % 90000000u;
            g.m_Subpoints.insert(s);
            CGramPart part(p * 1000u + n, 1, BYTE(gen() % 4));
            part.m_dwValue2 = gen();
            g.m_Parts.insert(part);
        }
    }
    while (g.m_Links.size() < 100000) {
        const DWORD subpoint = (1 + gen() % 1000) * 1000u + 1 + gen() % 20;
        CGramLink link(1 + gen() % 5000, 0xAA000000u + gen() % 0x1000000u, subpoint * 100 + gen() % 10);
        link.m_bType = 1;
        g.m_Links.insert(link);
    }
}

class BenchGrammar {
public:
    BenchGrammar()
    {
        const fs::path base = MapPath(GetTempFolder());
        std::random_device random;
        for (int i = 0; i < 100 && m_folder.empty(); ++i) {
            const fs::path candidate = base / ("grammarbench-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) m_folder = candidate;
        }
        if (m_folder.empty()) {
            BENCH_EXPECT(false, "grammar: no private folder");
            return;
        }
        MakeGrammar(m_saved);
        m_saved.SetFolder(Win());
        BENCH_EXPECT(m_saved.Save(), "grammar: cannot save the tables");
        for (const char* name : kFiles) m_bytes += fs::file_size(m_folder / name);
    }
    ~BenchGrammar()
    {
        std::error_code ec;
        if (!m_folder.empty()) fs::remove_all(m_folder, ec);
    }
    CString Win() const { return UnmapPath(m_folder.string()); }
    const fs::path& Folder() const { return m_folder; }
    const CGramV6Impl& Saved() const { return m_saved; }
    ULONGLONG Bytes() const { return m_bytes; }

private:
    fs::path m_folder;
    CGramV6Impl m_saved;
    ULONGLONG m_bytes = 0;
};

const BenchGrammar& Grammar()
{
    static const BenchGrammar grammar;
    return grammar;
}

// The nine files read whole into memory; the bytes read.
ULONGLONG ReadFiles(const fs::path& folder, std::vector<char>& buffer)
{
    ULONGLONG total = 0;
    for (const char* name : kFiles) {
        std::FILE* f = std::fopen((folder / name).c_str(), "rb");
        if (!f) return 0;
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        buffer.resize(static_cast<size_t>(size));
        total += std::fread(buffer.data(), 1, buffer.size(), f);
        std::fclose(f);
    }
    return total;
}

bool SameTables(const CGramV6Impl& a, const CGramV6Impl& b)
{
    auto links = [](const CGramLink& x, const CGramLink& y) {
        return x.m_dwSourceId == y.m_dwSourceId && x.m_dwItem == y.m_dwItem && x.m_dwTarget == y.m_dwTarget &&
               x.m_wValue == y.m_wValue && x.m_bType == y.m_bType;
    };
    auto subpoints = [](const CGramSubpoint& x, const CGramSubpoint& y) {
        return x.m_dwId == y.m_dwId && x.m_bLevel == y.m_bLevel && x.m_dwCategory == y.m_dwCategory;
    };
    auto titles = [](const CGramTitle& x, const CGramTitle& y) {
        return x.m_wPointId == y.m_wPointId && x.m_strTitle == y.m_strTitle;
    };
    return std::equal(a.m_Links.begin(), a.m_Links.end(), b.m_Links.begin(), b.m_Links.end(), links) &&
           std::equal(a.m_Subpoints.begin(), a.m_Subpoints.end(), b.m_Subpoints.begin(), b.m_Subpoints.end(), subpoints) &&
           std::equal(a.m_Titles.begin(), a.m_Titles.end(), b.m_Titles.begin(), b.m_Titles.end(), titles) &&
           a.m_Points.size() == b.m_Points.size() && a.m_Parts.size() == b.m_Parts.size();
}

void Ours(benchmark::State& state)
{
    const BenchGrammar& grammar = Grammar();
    {
        CGramV6Impl check;
        BENCH_EXPECT(check.Load(grammar.Win()), "grammar: load failed");
        BENCH_EXPECT(SameTables(check, grammar.Saved()), "grammar: loaded tables differ from the saved ones");
    }
    for (auto _ : state) {
        CGramV6Impl g;
        benchmark::DoNotOptimize(g.Load(grammar.Win()));
        benchmark::DoNotOptimize(g.m_Links.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * grammar.Bytes()));
    state.counters["goal_ms"] = 100;
}

void Ref(benchmark::State& state)
{
    const BenchGrammar& grammar = Grammar();
    std::vector<char> buffer;
    BENCH_EXPECT(ReadFiles(grammar.Folder(), buffer) == grammar.Bytes(), "grammar: fread did not read every byte");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadFiles(grammar.Folder(), buffer));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * grammar.Bytes()));
}

}  // namespace

BENCHMARK(Ours)->Name("ours/grammar_load_1000p_20000s_100000l")->Unit(benchmark::kMillisecond);
BENCHMARK(Ref)->Name("ref/grammar_load_1000p_20000s_100000l")->Unit(benchmark::kMillisecond);
