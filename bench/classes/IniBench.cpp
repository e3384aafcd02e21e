// CINIFile beside a std::unordered_map of the same keys: a Get and a Set of a
// random key in a 100k-line file (goal: 3x), over 4,096 keys or every key once
// in a shuffled order, the file set as text or loaded from disk, and loading a file, setting every
// key in file order and saving it, at 10k and 100k lines. Both sides save
// through the platform's one atomic writer, so the last compares reading,
// setting and writing the text. Ours and the reference in turns over rounds.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "CINIFile.h"
#include "CSaveFile.h"
#include "PathMap.h"

namespace {

constexpr int kKeysPerSection = 100;
// The files measured are far larger than a course's or a learner's settings
// (their 1 MiB limit): loaded within a limit named for them.
constexpr ULONGLONG kBenchFileLimit = 64u << 20;

struct Entry {
    std::string section, key, value;
};

// The entries of a file of about lines lines: sections of kKeysPerSection keys.
std::vector<Entry> Entries(int lines)
{
    std::vector<Entry> entries;
    for (int s = 0; static_cast<int>(entries.size()) + s < lines; ++s)
        for (int k = 0; k < kKeysPerSection && static_cast<int>(entries.size()) + s + 1 < lines; ++k)
            entries.push_back({"Section" + std::to_string(s), "Key" + std::to_string(k),
                               "value " + std::to_string(s * kKeysPerSection + k)});
    return entries;
}

std::string Text(const std::vector<Entry>& entries, const char* eol)
{
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].section != entries[i - 1].section) text += "[" + entries[i].section + "]" + eol;
        text += entries[i].key + "=" + entries[i].value + eol;
    }
    return text;
}

std::string MapKey(const std::string& section, const std::string& key) { return section + '\n' + key; }

std::string NewValue(const Entry& e) { return "new " + e.value; }

// A private folder for the files of the run, removed at exit.
const std::filesystem::path& Folder()
{
    struct Private {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("velmora-inibench-" + std::to_string(std::random_device{}()));
        Private() { std::filesystem::create_directories(path); }
        ~Private()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Private folder;
    return folder.path;
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Picks of entries in a random order, the same for both sides: 4,096 random
// ones (which stay in the cache over the passes), or every entry once in a
// shuffled order (each look-up meets memory that is cold).
std::vector<size_t> Picks(size_t count, bool everyEntry)
{
    std::mt19937 random(42);
    std::vector<size_t> picks(everyEntry ? count : 4096);
    for (size_t i = 0; i < picks.size(); ++i) picks[i] = everyEntry ? i : random() % count;
    if (everyEntry) std::shuffle(picks.begin(), picks.end(), random);
    return picks;
}

// --- Get and Set of a random key --------------------------------------------------

struct Queries {
    std::vector<Entry> entries = Entries(100000);
    std::vector<size_t> picks;
    std::vector<CString> sections, keys;
    std::vector<std::string> mapKeys;

    explicit Queries(bool everyEntry) : picks(Picks(entries.size(), everyEntry))
    {
        for (size_t p : picks) {
            sections.push_back(entries[p].section.c_str());
            keys.push_back(entries[p].key.c_str());
            mapKeys.push_back(MapKey(entries[p].section, entries[p].key));
        }
    }
};

const Queries& TheQueries(bool everyEntry)
{
    static const Queries few(false), every(true);
    return everyEntry ? every : few;
}

// The file as SetText takes it, or as Load reads it from a disk file (CR LF).
void Fill(CINIFile& ini, const std::vector<Entry>& entries, bool fromFile)
{
    if (!fromFile) {
        ini.SetText(Text(entries, "\n").c_str());
        return;
    }
    const std::filesystem::path path = Folder() / "queries.ini";
    std::ofstream(path, std::ios::binary) << Text(entries, "\r\n");
    if (!ini.Load(UnmapPath(path.string()), kBenchFileLimit)) BenchMismatch("ini load of the queried file");
}

std::unordered_map<std::string, std::string> Map(const std::vector<Entry>& entries)
{
    std::unordered_map<std::string, std::string> map;
    for (const Entry& e : entries) map.emplace(MapKey(e.section, e.key), e.value);
    return map;
}

// Passes over the picks in a round, so that a round is well above the clock's grain.
int PassesPerRound(const Queries& q) { return q.picks.size() > 4096 ? 2 : 50; }

BenchRounds GetRounds(bool everyEntry, bool fromFile)
{
    const Queries& q = TheQueries(everyEntry);
    const int passes = PassesPerRound(q);
    CINIFile ini;
    Fill(ini, q.entries, fromFile);
    const auto map = Map(q.entries);
    for (size_t i = 0; i < q.picks.size(); ++i) {
        BENCH_EXPECT(ini.GetSectionString(q.sections[i], q.keys[i]).str() == q.entries[q.picks[i]].value, "ini_get value");
        BENCH_EXPECT(map.find(q.mapKeys[i])->second == q.entries[q.picks[i]].value, "ini_get reference value");
    }
    const double gets = double(passes) * double(q.picks.size());
    return TimeRounds(
        [&] {
            return BenchSeconds([&] {
                       for (int pass = 0; pass < passes; ++pass)
                           for (size_t i = 0; i < q.picks.size(); ++i)
                               benchmark::DoNotOptimize(ini.GetSectionString(q.sections[i], q.keys[i]));
                   }) /
                   gets;
        },
        [&] {
            return BenchSeconds([&] {
                       for (int pass = 0; pass < passes; ++pass)
                           for (size_t i = 0; i < q.picks.size(); ++i) {
                               const auto it = map.find(q.mapKeys[i]);
                               std::string value = it == map.end() ? std::string() : it->second;
                               benchmark::DoNotOptimize(value);
                           }
                   }) /
                   gets;
        });
}

BenchRounds SetRounds(bool everyEntry, bool fromFile)
{
    const Queries& q = TheQueries(everyEntry);
    const int passes = PassesPerRound(q);
    CINIFile ini;
    Fill(ini, q.entries, fromFile);
    const LONG lines = ini.m_LineCount;
    for (size_t i = 0; i < q.picks.size(); ++i) ini.SetSectionString(q.sections[i], q.keys[i], q.keys[i] + "!");
    for (size_t i = 0; i < q.picks.size(); ++i)
        BENCH_EXPECT(ini.GetSectionString(q.sections[i], q.keys[i]) == q.keys[i] + "!", "ini_set value");
    BENCH_EXPECT(ini.m_LineCount == lines, "ini_set replaces the key line");
    auto map = Map(q.entries);
    const CString values[2] = {"one", "two"};
    const std::string mapValues[2] = {"one", "two"};
    const double sets = double(passes) * double(q.picks.size());
    return TimeRounds(
        [&] {
            return BenchSeconds([&] {
                       for (int pass = 0; pass < passes; ++pass)
                           for (size_t i = 0; i < q.picks.size(); ++i)
                               benchmark::DoNotOptimize(
                                   ini.SetSectionString(q.sections[i], q.keys[i], values[pass & 1]));
                   }) /
                   sets;
        },
        [&] {
            return BenchSeconds([&] {
                       for (int pass = 0; pass < passes; ++pass)
                           for (size_t i = 0; i < q.picks.size(); ++i) map[q.mapKeys[i]] = mapValues[pass & 1];
                       benchmark::DoNotOptimize(map);
                   }) /
                   sets;
        });
}

// --- Load, set every key in file order, save -------------------------------------

struct LoadSetAll {
    std::vector<Entry> entries;
    std::filesystem::path source, target;
    std::vector<CString> sections, keys, values;

    explicit LoadSetAll(int lines) : entries(Entries(lines))
    {
        const std::string name = std::to_string(lines);
        source = Folder() / ("source" + name + ".ini");
        target = Folder() / ("target" + name + ".ini");
        std::ofstream(source, std::ios::binary) << Text(entries, "\r\n");
        for (const Entry& e : entries) {
            sections.push_back(e.section.c_str());
            keys.push_back(e.key.c_str());
            values.push_back(NewValue(e).c_str());
        }
    }

    std::string Expected() const
    {
        std::vector<Entry> set = entries;
        for (Entry& e : set) e.value = NewValue(e);
        return Text(set, "\r\n");
    }
};

const LoadSetAll& TheFile(int lines)
{
    static const LoadSetAll small(10000), large(100000);
    return lines == 10000 ? small : large;
}

void Ours(const LoadSetAll& f)
{
    CINIFile ini;
    if (!ini.Load(UnmapPath(f.source.string()), kBenchFileLimit)) BenchMismatch("ini_load_set_all load");
    for (size_t i = 0; i < f.keys.size(); ++i) ini.SetSectionString(f.sections[i], f.keys[i], f.values[i]);
    if (!ini.Save(UnmapPath(f.target.string()))) BenchMismatch("ini_load_set_all save");
}

// The lines of the file, its key lines found through a map, set, written.
void Ref(const LoadSetAll& f)
{
    const std::string text = ReadAll(f.source);
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t lf = text.find('\n', start);
        if (lf == std::string::npos) lf = text.size();
        size_t end = lf;
        if (end > start && text[end - 1] == '\r') --end;
        lines.emplace_back(text, start, end - start);
        start = lf + 1;
    }
    std::unordered_map<std::string, size_t> where;
    std::string section;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.empty() && line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t equal = line.find('=');
        if (equal != std::string::npos) where.emplace(MapKey(section, line.substr(0, equal)), i);
    }
    for (const Entry& e : f.entries) lines[where.at(MapKey(e.section, e.key))] = e.key + "=" + NewValue(e);
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    if (!SaveFileWhole(UnmapPath(f.target.string()), out.data(), out.size())) BenchMismatch("ref save");
}

template <int Lines>
BenchRounds LoadSetAllRounds()
{
    const LoadSetAll& f = TheFile(Lines);
    Ours(f);
    BENCH_EXPECT(ReadAll(f.target) == f.Expected(), "ini_load_set_all bytes");
    Ref(f);
    BENCH_EXPECT(ReadAll(f.target) == f.Expected(), "reference load_set_all bytes");
    return TimeRounds([&] { return BenchSeconds([&] { Ours(f); }); }, [&] { return BenchSeconds([&] { Ref(f); }); });
}

const bool kRegistered = [] {
    for (const bool everyEntry : {false, true})
        for (const bool fromFile : {false, true}) {
            const std::string shape = std::string(everyEntry ? "/every-key-shuffled" : "/4096-random-keys") +
                                      (fromFile ? "/loaded-file" : "/set-text");
            RegisterRounds("ini_get/100k" + shape, 3, [=] { return GetRounds(everyEntry, fromFile); },
                           benchmark::kNanosecond);
            RegisterRounds("ini_set/100k" + shape, 3, [=] { return SetRounds(everyEntry, fromFile); },
                           benchmark::kNanosecond);
        }
    RegisterRounds("ini_load_set_all/10k", 0, LoadSetAllRounds<10000>);
    RegisterRounds("ini_load_set_all/100k", 0, LoadSetAllRounds<100000>);
    return true;
}();

}  // namespace
