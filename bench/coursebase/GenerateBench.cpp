// Writing info files. Generate of a type over a discipline folder of 10,000
// resource files of that type (four course folders, in a private folder of
// TMPDIR), against `find <folder> -iname 'r???????.ars' -exec cat {} +` over
// the same files; goal: within 2x. Ours and the reference are timed in turns
// over several rounds (the side that goes first alternates); each side
// reports its median, and the spread of the per-round ratios is given as
// counters. Before timing, the info file is checked to list every file and
// the reference to read every byte.
//
// The types are the rows of kTypes: the type id, its Generate, the bytes of
// the n-th resource file of the type, the info file's bytes per file (the
// word index of type 1010 and the small lists aside), and the
// files the type's files name (the media items of the media lists, which
// Generate of type 40 reads too, as does find).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CArchive.h"
#include "CMemFile.h"
#include "CResDictation.h"
#include "CResDictationInfos.h"
#include "CResMedia1005.h"
#include "CResMediaList.h"
#include "CResMediaListInfos.h"
#include "CResVideoQuestions.h"
#include "CResVideoQuestionsInfos.h"
#include "CResWordAssociation.h"
#include "CResWordAssociationInfos.h"
#include "CResMedia2000.h"
#include "CResMedia2000Infos.h"
#include "CResPictures.h"
#include "CResPicturesInfos.h"
#include "PathMap.h"
#include "SystemFolders.h"

namespace {

namespace fs = std::filesystem;

constexpr DWORD kFiles = 10000;
constexpr DWORD kCourses = 4;
constexpr int kRounds = 7;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<BYTE> Stored(CObject& object)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    ar.Close();
    return file.GetData();
}

CxWTaggedString* Text(const std::string& s)
{
    auto* t = new CxWTaggedString;
    const std::u16string wide(s.begin(), s.end());
    t->m_Text = CxWString(wide.c_str());
    return t;
}

// A word association of a few pairs, in one of 16 groups.
std::vector<BYTE> WordAssociationFile(DWORD n)
{
    CResWordAssociation r;
    r.m_dwVersion = 1;
    r.m_byGroup = BYTE(n % 16 + 1);
    for (DWORD i = 0; i < 4 + n % 3; ++i) {
        r.m_First.Add(Text("word " + std::to_string(n) + "-" + std::to_string(i)));
        r.m_Second.Add(Text("mot " + std::to_string(n) + "-" + std::to_string(i)));
    }
    return Stored(r);
}

// A dictation of a few sentences, one of them linked to a media item.
std::vector<BYTE> DictationFile(DWORD n)
{
    CResDictation r;
    r.m_dwVersion = 1;
    r.m_byGroup = BYTE(n % 16 + 1);
    r.m_Caption.m_Text = CxWString(u"Diktat");
    for (DWORD i = 0; i < 3 + n % 3; ++i) {
        CDictationSentence* sentence = r.m_Sentences.AddNew();
        sentence->m_dwMediaResource = i == 0 ? n % 16 + 1 : 0;
        sentence->m_Parts.Add(Text("sentence " + std::to_string(n) + "-" + std::to_string(i)));
        sentence->m_Media = CMediaRef(CMediaRef::KIND_SOUND, 5, n * 8 + i);
    }
    return Stored(r);
}

// The media items 1 to 16 that the media lists' parts name, with text and media.
constexpr DWORD kMediaItems = 16;

std::vector<BYTE> MediaItemFile(DWORD n)
{
    CResMedia1005 item;
    item.m_dwVersion = 1;
    item.m_strFurtherText = "item";
    item.m_Media = CMediaRef(CMediaRef::KIND_SOUND, 1005, n);
    item.m_Translations.Add(2)->m_Text = CxWString(u"translation");
    return Stored(item);
}

// A media list of two items in reference form, each with a part of two media items.
std::vector<BYTE> MediaListFile(DWORD n)
{
    CResMediaList r;
    r.m_dwVersion = 1;
    r.m_byGroup = BYTE(n % 16 + 1);
    for (DWORD i = 0; i < 2; ++i) {
        CResMediaListItem* item = r.m_Items.AddNew();
        item->m_MediaItem.m_dwReference = (n + i) % kMediaItems + 1;
        item->m_MediaItem.m_byReference = 1;
        item->m_MediaRefs.Add(new CMediaRef(CMediaRef::KIND_PICTURE, 40, n * 2 + i));
        CResMediaListPart* part = (i == 0 ? item->m_FirstParts : item->m_SecondParts).AddNew();
        for (DWORD m = 0; m < 2; ++m) {
            CResMedia1005* element = part->m_MediaItems.AddNew();
            element->m_dwReference = (n + m) % kMediaItems + 1;
            element->m_byReference = 1;
        }
        part->m_MediaItem.m_Text.m_Text = CxWString(u"part");
    }
    return Stored(r);
}

// Video questions naming a video, a few questions with their answers.
std::vector<BYTE> VideoQuestionsFile(DWORD n)
{
    CResVideoQuestions r;
    r.m_dwVersion = 1;
    r.m_byGroup = BYTE(n % 16 + 1);
    r.m_Tags.Add(CxWTag(3, LONGLONG(ULONGLONG(n % 64 + 1) << 32 | 1003)));
    for (DWORD i = 0; i < 3 + n % 3; ++i) {
        CVideoQuestion* question = r.m_Questions.AddNew();
        const std::string text = "question " + std::to_string(n) + "-" + std::to_string(i);
        question->m_Question.m_Text = CxWString(std::u16string(text.begin(), text.end()).c_str());
        question->m_Question.m_Tags.Add(CxWTag(0, LONGLONG(ULONGLONG(n % 64 + 1) << 32 | (i + 1) << 16 | 1003)));
        question->m_FirstAnswers.Add(Text("good " + std::to_string(i)));
        question->m_SecondAnswers.Add(Text("bad " + std::to_string(i)));
    }
    return Stored(r);
}

// A picture with a title and its translation (fixed lengths), in one of 16
// groups, with three distinct keywords of a vocabulary of 500 (in either case).
std::vector<BYTE> PictureFile(DWORD n)
{
    CResPictures r;
    r.m_dwVersion = 1;
    r.m_byGroup = BYTE(n % 16 + 5);
    char text[16];
    std::snprintf(text, sizeof text, "p%05u", unsigned(n % 100000));
    r.m_FirstText.m_Text = CxWString(text, 1252);
    std::snprintf(text, sizeof text, "t%05u", unsigned(n % 100000));
    r.m_FirstTranslations.Add(2)->m_Text = CxWString(text, 1252);
    r.m_Picture = CMediaRef(CMediaRef::KIND_PICTURE, 1008, n);
    for (DWORD k = 0; k < 3; ++k) {
        std::snprintf(text, sizeof text, (n + k) % 2 ? "Word%03u" : "word%03u", unsigned((n * 3 + k * 7) % 500));
        r.m_Keywords.Add(Text(text));
    }
    return Stored(r);
}

// A named group entry with names in two languages (fixed lengths), a media
// reference, the grammar points of its lesson and a display order out of turn.
std::vector<BYTE> NamedEntryFile(DWORD n)
{
    CResMedia2000 r;
    r.m_dwVersion = 1;
    r.m_byGroup = BYTE(n % 16 + 1);
    r.m_dwOrder = (n * 7919) % 10007;
    char text[16];
    std::snprintf(text, sizeof text, "name%05u", unsigned(n % 100000));
    r.m_Names.Add(1)->m_Text = CxWString(text, 1252);
    r.m_Names.Add(2)->m_Text = CxWString(text, 1252);
    r.m_Media = CMediaRef(CMediaRef::KIND_PICTURE, 2000, n);
    CxArray<DWORD>* points = r.m_NumberLists.AddNew(1002);
    for (DWORD i = 0; i < 4; ++i) points->Add(n + i);
    return Stored(r);
}

struct BenchType {
    DWORD id;
    const char* name;
    bool (*generate)(const CString& scanFolder, const CString& destFolder);
    std::vector<BYTE> (*file)(DWORD n);
    DWORD infoBytesPerFile;  // a DWORD in its group, and the index entry
    // The files that the type's files name: type, count, the n-th file (from 1).
    DWORD namedType = 0, namedCount = 0;
    std::vector<BYTE> (*named)(DWORD n) = nullptr;
};

const BenchType kTypes[] = {
    {1, "generate_type1_10000", CResWordAssociationInfos::Generate, WordAssociationFile, 4},
    {5, "generate_type5_10000", CResDictationInfos::Generate, DictationFile, 4 + 4 + 2},
    {40, "generate_type40_10000", CResMediaListInfos::Generate, MediaListFile, 4 + 4 + 4, 1005, kMediaItems,
     MediaItemFile},
    {8, "generate_type8_10000", CResVideoQuestionsInfos::Generate, VideoQuestionsFile, 4 + 4 + 1},
    // A group DWORD, an entry (key, title, translation) and three keyword numbers.
    {1010, "generate_type1010_10000", CResPicturesInfos::Generate, PictureFile, 4 + 4 + 18 + 36 + 3 * 4},
    // A key and an entry (group, two names, media reference).
    {2000, "generate_type2000_10000", CResMedia2000Infos::Generate, NamedEntryFile, 4 + 1 + 67 + 7},
};

struct Rounds {
    std::vector<double> ours, ref;  // seconds per run, one per round
};

// A discipline folder holding the type's files and an output folder; removed at exit.
class Discipline {
public:
    explicit Discipline(const BenchType& type) : m_type(type)
    {
        const fs::path base = MapPath(GetTempFolder());
        std::random_device random;
        for (int i = 0; i < 100 && m_root.empty(); ++i) {
            const fs::path candidate = base / ("generatebench-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) m_root = candidate;
        }
        if (m_root.empty()) {
            BENCH_EXPECT(false, std::string(type.name) + ": no private folder");
            return;
        }
        fs::create_directories(m_root / "D001");
        fs::create_directories(m_root / "out");
        char sub[32];
        for (DWORD n = 0; n < kFiles; ++n) {
            const DWORD course = n % kCourses;
            std::snprintf(sub, sizeof sub, "C%04u/r%07u", unsigned(course), unsigned(type.id));
            const fs::path folder = m_root / "D001" / sub;
            if (n < kCourses) fs::create_directories(folder);
            std::snprintf(sub, sizeof sub, "r%07u.ars", unsigned(n / kCourses + 1));
            const std::vector<BYTE> bytes = type.file(n);
            std::ofstream(folder / sub, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                std::streamsize(bytes.size()));
            m_bytes += bytes.size();
        }
        if (type.named) {
            std::snprintf(sub, sizeof sub, "C0000/r%07u", unsigned(type.namedType));
            fs::create_directories(m_root / "D001" / sub);
            for (DWORD n = 1; n <= type.namedCount; ++n) {
                std::snprintf(sub, sizeof sub, "C0000/r%07u/r%07u.ars", unsigned(type.namedType), unsigned(n));
                const std::vector<BYTE> bytes = type.named(n);
                std::ofstream(m_root / "D001" / sub, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
                m_bytes += bytes.size();
            }
        }
    }
    ~Discipline()
    {
        std::error_code ec;
        if (!m_root.empty()) fs::remove_all(m_root, ec);
    }

    bool Ours() const { return m_type.generate(UnmapPath((m_root / "D001").string()) + "\\", UnmapPath((m_root / "out").string())); }
    // find and cat over the files, their bytes thrown away (or counted into count).
    bool Ref(const char* sink) const
    {
        const std::string command = "find '" + (m_root / "D001").string() + "' -iname 'r???????.ars' -exec cat {} + " + sink;
        return std::system(command.c_str()) == 0;
    }

    // The numbers that the info file lists and the bytes the reference reads.
    void Check() const
    {
        const std::string what = m_type.name;
        BENCH_EXPECT(Ours(), what + ": Generate failed");
        char name[16];
        std::snprintf(name, sizeof name, "r%07u.ari", unsigned(m_type.id));
        const std::uintmax_t infoSize = fs::file_size(m_root / "out" / name);
        // Each number is a DWORD of its group, with its index entry; the rest is small.
        const std::uintmax_t perFile = m_type.infoBytesPerFile;
        BENCH_EXPECT(infoSize >= kFiles * perFile && infoSize < kFiles * perFile + 65536,
                     what + ": the info file does not list every file");
        const fs::path counted = m_root / "count.txt";
        BENCH_EXPECT(Ref(("| wc -c > '" + counted.string() + "'").c_str()), what + ": cannot run find");
        std::ifstream in(counted);
        unsigned long long bytes = 0;
        BENCH_EXPECT(in >> bytes && bytes == m_bytes, what + ": find and cat did not read every byte");
    }

private:
    const BenchType& m_type;
    fs::path m_root;
    unsigned long long m_bytes = 0;
};

const Rounds& RoundsOf(const BenchType& type)
{
    static std::map<DWORD, Rounds> all;
    auto found = all.find(type.id);
    if (found != all.end()) return found->second;
    Rounds& r = all[type.id];
    const Discipline discipline(type);
    discipline.Check();
    for (int round = -1; round < kRounds; ++round) {
        double o = 0, f = 0;
        auto ours = [&] {
            const auto start = Clock::now();
            if (!discipline.Ours()) BENCH_EXPECT(false, std::string(type.name) + ": Generate failed");
            o = Since(start);
        };
        auto ref = [&] {
            const auto start = Clock::now();
            if (!discipline.Ref("> /dev/null")) BENCH_EXPECT(false, std::string(type.name) + ": find failed");
            f = Since(start);
        };
        if (round % 2 == 0) {
            ours();
            ref();
        } else {
            ref();
            ours();
        }
        if (round < 0) continue;  // warming up
        r.ours.push_back(o);
        r.ref.push_back(f);
    }
    return r;
}

void Report(benchmark::State& state, const BenchType& type, bool ours)
{
    const Rounds& r = RoundsOf(type);
    const double median = Median(ours ? r.ours : r.ref);
    for (auto _ : state) state.SetIterationTime(median);
    if (!ours) return;
    std::vector<double> ratios;
    for (size_t i = 0; i < r.ours.size(); ++i) ratios.push_back(r.ours[i] / r.ref[i]);
    state.counters["ratio_lo"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_hi"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["goal"] = 2;
    state.counters["rounds"] = kRounds;
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const BenchType& type : kTypes) {
        benchmark::RegisterBenchmark((std::string("ours/") + type.name).c_str(),
                                     [&type](benchmark::State& s) { Report(s, type, true); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("ref/") + type.name).c_str(),
                                     [&type](benchmark::State& s) { Report(s, type, false); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
