// Loading a discipline's glossary with its indexes (20,000 FNs, 60,000
// links, 20,000 sounds and recognition records left on disk) against a plain
// read of the same files into memory with fread: the ratio is the cost of
// decoding the tables into their ordered sets and checking their CRCs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CompareString.h"
#include "CGloV6Impl.h"
#include "LanguageTable.h"
#include "PathMap.h"

namespace {

namespace fs = std::filesystem;

constexpr WORD kFNs = 20000;
constexpr DWORD kLinks = 60000;

// The files Load reads when both indexes exist.
const char* const kRead[] = {
    "t_Glo_FNs.set",           "t_Glo_Writings.set", "t_Glo_Links.set",    "t_Glo_Cloud1600.set",
    "t_Glo_Sounds.idx",        "t_Glo_Reco1600.idx", "t_Glo_FNTranslations.set", "t_Glo_Comments.set",
    "t_Glo_FNSorted.set",      "t_Glo_FNLetter.set", "CRCFile.ini",
};

// The made-up glossary's folder, removed at exit.
struct Glossary {
    ~Glossary()
    {
        std::error_code ec;
        if (!linux.empty()) fs::remove_all(linux, ec);
    }
    std::string linux;
    CString windows;
    size_t bytes = 0;
};

CxWString Word(std::mt19937& gen)
{
    static const char16_t letters[] = u"abcdefghijklmnopqrstuvwxyz\u00e9\u00e8";
    std::u16string w;
    const int n = 3 + static_cast<int>(gen() % 9);
    for (int i = 0; i < n; ++i) w += letters[gen() % 28];
    return CxWString(w.c_str());
}

const Glossary& MadeUp()
{
    static const Glossary glossary = [] {
        Glossary g;
        std::random_device random;
        g.linux = (fs::temp_directory_path() / ("glossary-bench-" + std::to_string(random()))).string();
        fs::create_directories(g.linux);
        g.windows = UnmapPath(g.linux) + "\\";
        std::mt19937 gen(20261213);
        CGloV6Impl glo;
        glo.SetFolder(g.windows);
        glo.m_Language = GetLanguageFromCode("FRA");
        for (WORD id = 1; id <= kFNs; ++id) {
            CGloFN fn(id);
            fn.m_wWritingId = id;
            fn.m_wSoundId = id;
            fn.m_bKind = 1;
            fn.m_bLevel = static_cast<BYTE>(1 + id % 5);
            fn.m_GramCategories = {10000u + id % 50};
            if (id % 3 == 0) fn.m_SemFamilies = {50300u + id % 20};
            fn.m_wLetterIndex = static_cast<WORD>(1 + id % 26);
            glo.m_FNs.insert(fn);
            CGloWriting w(id);
            w.m_strText = Word(gen);
            glo.m_Writings.insert(w);
            CGloSound s(id);
            s.m_bKind = 4;
            s.m_strText1 = Word(gen);
            s.m_strText2 = Word(gen);
            glo.m_Sounds.insert(s);
            CGloReco r(id);
            r.m_bKind = 3;
            r.m_strText1 = Word(gen);
            r.m_strText2 = Word(gen);
            glo.m_Recos.insert(r);
            CGloSortedFN place(id);
            place.m_wFNId = id;
            glo.m_SortedFNs.insert(place);
            if (id % 4 == 0) {
                CGloComment c(id);
                c.m_nKind = 1;
                c.m_strText = Word(gen);
                glo.m_Comments.insert(c);
                CGloFNTranslation t(14, id);
                t.m_strText = Word(gen);
                glo.m_FNTranslations.insert(t);
            }
        }
        for (DWORD i = 0; i < kLinks; ++i) {
            CGloLink link(1000 + i / 30, i);
            link.m_wFNId = static_cast<WORD>(1 + i % kFNs);
            link.m_bFNFlag = 1;
            glo.m_Links.insert(link);
        }
        for (WORD l = 1; l <= 26; ++l) {
            CGloLetter letter(l);
            letter.m_strText = std::u16string(1, char16_t(u'A' + l - 1)).c_str();
            glo.m_Letters.insert(letter);
        }
        if (!glo.Save(true, nullptr)) BenchMismatch("the made-up glossary could not be saved");
        for (const char* name : kRead) g.bytes += static_cast<size_t>(fs::file_size(g.linux + "/" + name));
        return g;
    }();
    return glossary;
}

size_t ReadAll(const std::string& folder)
{
    size_t total = 0;
    std::vector<char> buffer;
    for (const char* name : kRead) {
        std::FILE* f = std::fopen((folder + "/" + name).c_str(), "rb");
        if (!f) return 0;
        std::fseek(f, 0, SEEK_END);
        buffer.resize(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        total += std::fread(buffer.data(), 1, buffer.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(buffer.data());
    }
    return total;
}

void OursLoad(benchmark::State& state)
{
    const Glossary& g = MadeUp();
    static bool checked = false;
    if (!checked) {
        checked = true;
        CGloV6Impl glo;
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = glo.Load(g.windows);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        BENCH_EXPECT(loaded, "Load answers true");
        BENCH_EXPECT(glo.m_FNs.size() == kFNs && glo.m_Links.size() == kLinks && glo.m_Sounds.empty() &&
                         glo.m_SoundOffsets.size() == kFNs + 1u && glo.m_RecoOffsets.size() == kFNs + 1u,
                     "the tables and indexes loaded");
        CGloSound sound;
        BENCH_EXPECT(glo.GetSound(kFNs / 2, sound) && sound.m_wId == kFNs / 2, "a sound read on demand");
        std::printf("Load with indexes, 20,000 FNs, 60,000 links, 20,000 sounds and recos: %.1f ms (goal: 100 ms)\n", ms);
    }
    for (auto _ : state) {
        CGloV6Impl glo;
        benchmark::DoNotOptimize(glo.Load(g.windows));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g.bytes));
}

void RefLoad(benchmark::State& state)
{
    const Glossary& g = MadeUp();
    BENCH_EXPECT(ReadAll(g.linux) == g.bytes, "fread reads the same bytes");
    for (auto _ : state) benchmark::DoNotOptimize(ReadAll(g.linux));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g.bytes));
}

[[maybe_unused]] const bool kRegistered = [] {
    benchmark::RegisterBenchmark("ours/glossary_load_20000", OursLoad)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ref/glossary_load_20000", RefLoad)->UseRealTime()->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

namespace {

// The rebuild of the sorted list and letters of 20,000 FNs, whose ordering
// computes both sort keys on every comparison, against the sort a user would
// write: each key computed once, then the same collation and tie-breaks.
struct Words {
    CGloV6Impl glossary;
    std::vector<WORD> order;  // the FN ids in writing order, by the reference
};

struct Keyed {
    CxWString key;
    CxWString raw;
    WORD id;
};

std::vector<WORD> SortOnce(const CGloV6Impl& glossary)
{
    const BYTE language = glossary.m_Language;
    const UINT codePage = LanguageTable[language].codePage;
    const LCID locale = LanguageTable[language].langId;
    std::vector<Keyed> keyed;
    for (const CGloWriting& w : glossary.m_Writings) {
        CxWString key;
        key.SetMultiByte(CGloV6::GetSortKey(w.m_strText, language).ToMultiByte(static_cast<int>(codePage)),
                         static_cast<int>(codePage));
        keyed.push_back({key, w.m_strText, w.m_wId});
    }
    std::sort(keyed.begin(), keyed.end(), [locale](const Keyed& a, const Keyed& b) {
        const int r = CompareStringW(locale, NORM_IGNORECASE, a.key, -1, b.key, -1);
        if (r == CSTR_LESS_THAN) return true;
        if (r == CSTR_GREATER_THAN) return false;
        const int raw = a.raw.Compare(b.raw);
        return raw != 0 ? raw < 0 : a.id < b.id;
    });
    std::vector<WORD> order;
    for (const Keyed& k : keyed) order.push_back(k.id);
    return order;
}

const Words& RebuildInput()
{
    static const Words* words = [] {
        auto* w = new Words;
        std::mt19937 gen(7);
        w->glossary.m_Language = GetLanguageFromCode("FRA");
        for (WORD id = 1; id <= kFNs; ++id) {
            CGloFN fn(id);
            fn.m_wWritingId = id;
            fn.m_bKind = 1;
            w->glossary.m_FNs.insert(fn);
            CGloWriting writing(id);
            writing.m_strText = (id % 5 == 0 ? CxWString(u"la ") : CxWString()) + Word(gen);
            w->glossary.m_Writings.insert(writing);
        }
        w->order = SortOnce(w->glossary);
        return w;
    }();
    return *words;
}

void OursRebuild(benchmark::State& state)
{
    const Words& input = RebuildInput();
    for (auto _ : state) {
        state.PauseTiming();
        CGloV6Impl glo;
        glo.m_Language = input.glossary.m_Language;
        glo.m_FNs = input.glossary.m_FNs;
        glo.m_Writings = input.glossary.m_Writings;
        state.ResumeTiming();
        const bool built = glo.BuildSortedLists();
        state.PauseTiming();
        std::vector<WORD> order;
        for (const CGloSortedFN& place : glo.m_SortedFNs) order.push_back(place.m_wFNId);
        BENCH_EXPECT(built && order == input.order, "the sorted list in the reference's order");
        state.ResumeTiming();
    }
}

void RefRebuild(benchmark::State& state)
{
    const Words& input = RebuildInput();
    for (auto _ : state) benchmark::DoNotOptimize(SortOnce(input.glossary).data());
}

[[maybe_unused]] const bool kRebuildRegistered = [] {
    benchmark::RegisterBenchmark("ours/glossary_rebuild_20000", OursRebuild)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ref/glossary_rebuild_20000", RefRebuild)->UseRealTime()->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
