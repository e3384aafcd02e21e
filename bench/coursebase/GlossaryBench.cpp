// Loading a discipline's glossary with its indexes (20,000 FNs, 60,000
// links, 20,000 sounds and recognition records left on disk) against the same
// records read from SQLite (a table per set, the sound and recognition
// offsets as rows) into the same ordered sets: the ratio is the cost of our
// tables and CRC checks beside a database a user would pick. Ours and the
// reference in turns over rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CompareString.h"
#include "CGloV6Impl.h"
#include "LanguageTable.h"
#include "PathMap.h"
#include "SqliteRows.h"

namespace {

namespace fs = std::filesystem;

// Ids run from 1 to kFNs and are held in WORD loops and fields, so the count must stay at or below
// 65535. Half of it, 10000, is the sound read on demand below, and each offset index must hold
// kFNs + 1 entries.
constexpr WORD kFNs = 20000;
// Each link has a unique to id i, so the set holds exactly kLinks records. Its FN id cycles over
// the FNs, so each of the 20,000 FNs is named by three links.
constexpr DWORD kLinks = 60000;

// The files Load reads when both indexes exist.
const char* const kRead[] = {
    "t_Glo_FNs.set",           "t_Glo_Writings.set", "t_Glo_Links.set",    "t_Glo_Cloud1600.set",
    "t_Glo_Sounds.idx",        "t_Glo_Reco1600.idx", "t_Glo_FNTranslations.set", "t_Glo_Comments.set",
    "t_Glo_FNSorted.set",      "t_Glo_FNLetter.set", "CRCFile.ini",
};

// The made-up glossary's folder, removed at exit.
struct Glossary {
    // Runs when the static glossary is destroyed at exit. The error_code form keeps a failed
    // removal from throwing out of a destructor.
    ~Glossary()
    {
        std::error_code ec;
        // The path stays empty when no folder was chosen, so nothing is removed then.
        if (!linux.empty()) fs::remove_all(linux, ec);
    }
    // The folder in host form, as std::filesystem and the SQLite file use it.
    std::string linux;
    // The same folder mapped by UnmapPath, with a trailing backslash, in the form SetFolder and
    // Load take.
    CString windows;
    // The total size of the files in kRead, summed after Save.
    size_t bytes = 0;
};

// A random word of 3 to 11 letters: gen() % 9 gives 0 to 8, added to 3. Each letter is one of the
// 28 in letters, so the word can hold é or è.
CxWString Word(std::mt19937& gen)
{
    // 26 ASCII letters plus two accented ones make 28 characters before the terminating zero.
    // Indexes from gen() % 28 therefore never reach the terminator.
    static const char16_t letters[] = u"abcdefghijklmnopqrstuvwxyz\u00e9\u00e8";
    std::u16string w;
    const int n = 3 + static_cast<int>(gen() % 9);
    for (int i = 0; i < n; ++i) w += letters[gen() % 28];
    return CxWString(w.c_str());
}

// Builds the glossary on disk once, as a function-local static. The check, our Load and the SQLite
// reference all read this one folder.
const Glossary& MadeUp()
{
    static const Glossary glossary = [] {
        Glossary g;
        std::random_device random;
        // A random suffix keeps parallel runs from sharing a folder; create_directories throws if
        // the folder cannot be made.
        g.linux = (fs::temp_directory_path() / ("glossary-bench-" + std::to_string(random()))).string();
        fs::create_directories(g.linux);
        g.windows = UnmapPath(g.linux) + "\\";
        // A fixed seed makes every run write the same words.
        std::mt19937 gen(20261213);
        CGloV6Impl glo;
        glo.SetFolder(g.windows);
        glo.m_Language = GetLanguageFromCode("FRA");
        // Every id gets one FN, writing, sound, recognition record and sorted place. Every fourth
        // id also gets a comment and a translation, so 5,000 of each.
        for (WORD id = 1; id <= kFNs; ++id) {
            CGloFN fn(id);
            fn.m_wWritingId = id;
            fn.m_wSoundId = id;
            fn.m_bKind = 1;
            // Levels cycle through 1 to 5, for example id 7 gives level 3.
            fn.m_bLevel = static_cast<BYTE>(1 + id % 5);
            // Each FN gets one of 50 grammatical category codes. Only every third FN gets a
            // semantic family, one of 20, so most family lists are empty.
            fn.m_GramCategories = {10000u + id % 50};
            if (id % 3 == 0) fn.m_SemFamilies = {50300u + id % 20};
            // The letter index cycles through 1 to 26, matching the 26 letters inserted after the
            // loop.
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
            // The sorted list is the identity at first: place id holds FN id.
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
        // There are 30 links per from id, so from ids run 1000 to 2999. For example, i = 59999
        // gives from id 2999 and FN id 20000.
        for (DWORD i = 0; i < kLinks; ++i) {
            CGloLink link(1000 + i / 30, i);
            link.m_wFNId = static_cast<WORD>(1 + i % kFNs);
            link.m_bFNFlag = 1;
            glo.m_Links.insert(link);
        }
        for (WORD l = 1; l <= 26; ++l) {
            CGloLetter letter(l);
            // Letter l holds the single character 'A' + l - 1, so 1 is "A" and 26 is "Z".
            letter.m_strText = std::u16string(1, char16_t(u'A' + l - 1)).c_str();
            glo.m_Letters.insert(letter);
        }
        // A failed save is reported through BenchMismatch; the folder is still returned.
        if (!glo.Save(true, nullptr)) BenchMismatch("the made-up glossary could not be saved");
        // file_size throws if Save did not write one of the files in kRead, so this also checks
        // that every file Load reads is present.
        for (const char* name : kRead) g.bytes += static_cast<size_t>(fs::file_size(g.linux + "/" + name));
        return g;
    }();
    return glossary;
}

// The glossary's records in one SQLite database beside its files (WAL), a
// table per set keyed as the set is, read back into the same sets.
class SqliteGlossary {
public:
    // Creates the schema, then writes every record of glo in one transaction opened by the BEGIN
    // at the end of the schema text and closed by the COMMIT below.
    SqliteGlossary(const std::string& file, const CGloV6Impl& glo) : m_rows(file)
    {
        // Links, translations and offsets use composite primary keys WITHOUT ROWID, so their rows
        // are stored in the same key order as the sets. The remaining tables use INTEGER PRIMARY
        // KEY on the set's id.
        m_rows.Exec("PRAGMA journal_mode=WAL;"
                    "CREATE TABLE fns (id INTEGER PRIMARY KEY, writing INTEGER, sound INTEGER, kind INTEGER, "
                    "categories BLOB, families BLOB, level INTEGER, flag INTEGER, letter INTEGER);"
                    "CREATE TABLE writings (id INTEGER PRIMARY KEY, text TEXT);"
                    "CREATE TABLE links (from_id INTEGER, to_id INTEGER, writing INTEGER, sound INTEGER, fn INTEGER, "
                    "fn_flag INTEGER, PRIMARY KEY (from_id, to_id)) WITHOUT ROWID;"
                    "CREATE TABLE translations (language INTEGER, fn INTEGER, text TEXT, PRIMARY KEY (language, fn)) "
                    "WITHOUT ROWID;"
                    "CREATE TABLE comments (fn INTEGER PRIMARY KEY, kind INTEGER, text TEXT);"
                    "CREATE TABLE sorted (position INTEGER PRIMARY KEY, fn INTEGER);"
                    "CREATE TABLE letters (id INTEGER PRIMARY KEY, text TEXT, first INTEGER, last INTEGER);"
                    "CREATE TABLE offsets (kind INTEGER, id INTEGER, offset INTEGER, PRIMARY KEY (kind, id)) "
                    "WITHOUT ROWID;"
                    "BEGIN;");
        // Category and family lists have no fixed length, so they go in as BLOBs of raw DWORDs
        // through BindCodes.
        for (const CGloFN& f : glo.m_FNs)
            Insert("INSERT INTO fns VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", [&](sqlite3_stmt* st) {
                sqlite3_bind_int(st, 1, f.m_wId);
                sqlite3_bind_int(st, 2, f.m_wWritingId);
                sqlite3_bind_int(st, 3, f.m_wSoundId);
                sqlite3_bind_int(st, 4, f.m_bKind);
                BindCodes(st, 5, f.m_GramCategories);
                BindCodes(st, 6, f.m_SemFamilies);
                sqlite3_bind_int(st, 7, f.m_bLevel);
                sqlite3_bind_int(st, 8, f.m_bFlag);
                sqlite3_bind_int(st, 9, f.m_wLetterIndex);
            });
        for (const CGloWriting& w : glo.m_Writings)
            Insert("INSERT INTO writings VALUES (?, ?)", [&](sqlite3_stmt* st) {
                sqlite3_bind_int(st, 1, w.m_wId);
                BindText(st, 2, w.m_strText);
            });
        for (const CGloLink& l : glo.m_Links)
            Insert("INSERT INTO links VALUES (?, ?, ?, ?, ?, ?)", [&](sqlite3_stmt* st) {
                // From and to ids are DWORDs and may exceed int's range, so they are bound as
                // 64-bit.
                sqlite3_bind_int64(st, 1, l.m_dwFromId);
                sqlite3_bind_int64(st, 2, l.m_dwToId);
                sqlite3_bind_int(st, 3, l.m_wWritingId);
                sqlite3_bind_int(st, 4, l.m_wSoundId);
                sqlite3_bind_int(st, 5, l.m_wFNId);
                sqlite3_bind_int(st, 6, l.m_bFNFlag);
            });
        for (const CGloFNTranslation& t : glo.m_FNTranslations)
            Insert("INSERT INTO translations VALUES (?, ?, ?)", [&](sqlite3_stmt* st) {
                sqlite3_bind_int(st, 1, t.m_bLanguage);
                sqlite3_bind_int(st, 2, t.m_wFNId);
                BindText(st, 3, t.m_strText);
            });
        for (const CGloComment& c : glo.m_Comments)
            Insert("INSERT INTO comments VALUES (?, ?, ?)", [&](sqlite3_stmt* st) {
                sqlite3_bind_int(st, 1, c.m_wFNId);
                sqlite3_bind_int(st, 2, c.m_nKind);
                BindText(st, 3, c.m_strText);
            });
        for (const CGloSortedFN& p : glo.m_SortedFNs)
            Insert("INSERT INTO sorted VALUES (?, ?)", [&](sqlite3_stmt* st) {
                sqlite3_bind_int(st, 1, p.m_wPosition);
                sqlite3_bind_int(st, 2, p.m_wFNId);
            });
        for (const CGloLetter& l : glo.m_Letters)
            Insert("INSERT INTO letters VALUES (?, ?, ?, ?)", [&](sqlite3_stmt* st) {
                sqlite3_bind_int(st, 1, l.m_wIndex);
                BindText(st, 2, l.m_strText);
                sqlite3_bind_int(st, 3, l.m_wFirstPosition);
                sqlite3_bind_int(st, 4, l.m_wLastPosition);
            });
        // As the indexes hold them: an offset by id.
        for (int kind = 0; kind < 2; ++kind) {
            // Kind 0 holds the sound offsets and kind 1 the recognition offsets. The id is the
            // position in the vector, starting at 0.
            const std::vector<DWORD>& offsets = kind == 0 ? glo.m_SoundOffsets : glo.m_RecoOffsets;
            for (size_t id = 0; id < offsets.size(); ++id)
                Insert("INSERT INTO offsets VALUES (?, ?, ?)", [&](sqlite3_stmt* st) {
                    sqlite3_bind_int(st, 1, kind);
                    sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(id));
                    // Offsets are DWORDs, bound as 64-bit so large values keep their sign.
                    sqlite3_bind_int64(st, 3, offsets[id]);
                });
        }
        m_rows.Exec("COMMIT;");
    }

    // Reports whatever m_rows reports about its state.
    bool Ok() const { return m_rows.Ok(); }

    // Every set and both offset lists, read in key order.
    bool Load(CGloV6Impl& glo) const
    {
        // Every query is ordered by the set's key, so insert with the end() hint always appends.
        // The && chain stops at the first failing query.
        bool ok = Select("SELECT * FROM fns ORDER BY id", [&](sqlite3_stmt* st) {
            CGloFN f(static_cast<WORD>(sqlite3_column_int(st, 0)));
            f.m_wWritingId = static_cast<WORD>(sqlite3_column_int(st, 1));
            f.m_wSoundId = static_cast<WORD>(sqlite3_column_int(st, 2));
            f.m_bKind = static_cast<BYTE>(sqlite3_column_int(st, 3));
            ColumnCodes(st, 4, f.m_GramCategories);
            ColumnCodes(st, 5, f.m_SemFamilies);
            f.m_bLevel = static_cast<BYTE>(sqlite3_column_int(st, 6));
            f.m_bFlag = static_cast<BYTE>(sqlite3_column_int(st, 7));
            f.m_wLetterIndex = static_cast<WORD>(sqlite3_column_int(st, 8));
            glo.m_FNs.insert(glo.m_FNs.end(), std::move(f));
        });
        ok = ok && Select("SELECT * FROM writings ORDER BY id", [&](sqlite3_stmt* st) {
            CGloWriting w(static_cast<WORD>(sqlite3_column_int(st, 0)));
            w.m_strText = ColumnText(st, 1);
            glo.m_Writings.insert(glo.m_Writings.end(), std::move(w));
        });
        ok = ok && Select("SELECT * FROM links ORDER BY from_id, to_id", [&](sqlite3_stmt* st) {
            // Ids come back as 64-bit and are narrowed to DWORD, undoing the 64-bit binding used
            // on insert.
            CGloLink l(static_cast<DWORD>(sqlite3_column_int64(st, 0)), static_cast<DWORD>(sqlite3_column_int64(st, 1)));
            l.m_wWritingId = static_cast<WORD>(sqlite3_column_int(st, 2));
            l.m_wSoundId = static_cast<WORD>(sqlite3_column_int(st, 3));
            l.m_wFNId = static_cast<WORD>(sqlite3_column_int(st, 4));
            l.m_bFNFlag = static_cast<BYTE>(sqlite3_column_int(st, 5));
            glo.m_Links.insert(glo.m_Links.end(), l);
        });
        ok = ok && Select("SELECT * FROM translations ORDER BY language, fn", [&](sqlite3_stmt* st) {
            CGloFNTranslation t(static_cast<BYTE>(sqlite3_column_int(st, 0)), static_cast<WORD>(sqlite3_column_int(st, 1)));
            t.m_strText = ColumnText(st, 2);
            glo.m_FNTranslations.insert(glo.m_FNTranslations.end(), std::move(t));
        });
        ok = ok && Select("SELECT * FROM comments ORDER BY fn", [&](sqlite3_stmt* st) {
            CGloComment c(static_cast<WORD>(sqlite3_column_int(st, 0)));
            c.m_nKind = sqlite3_column_int(st, 1);
            c.m_strText = ColumnText(st, 2);
            glo.m_Comments.insert(glo.m_Comments.end(), std::move(c));
        });
        ok = ok && Select("SELECT * FROM sorted ORDER BY position", [&](sqlite3_stmt* st) {
            CGloSortedFN p(static_cast<WORD>(sqlite3_column_int(st, 0)));
            p.m_wFNId = static_cast<WORD>(sqlite3_column_int(st, 1));
            glo.m_SortedFNs.insert(glo.m_SortedFNs.end(), p);
        });
        ok = ok && Select("SELECT * FROM letters ORDER BY id", [&](sqlite3_stmt* st) {
            CGloLetter l(static_cast<WORD>(sqlite3_column_int(st, 0)));
            l.m_strText = ColumnText(st, 1);
            l.m_wFirstPosition = static_cast<WORD>(sqlite3_column_int(st, 2));
            l.m_wLastPosition = static_cast<WORD>(sqlite3_column_int(st, 3));
            glo.m_Letters.insert(glo.m_Letters.end(), std::move(l));
        });
        // The id column is not read. Ordering by kind then id fills the sound vector first, then
        // the recognition vector, each in index order. The row with id k lands at index k only
        // because the ids 0 to n were inserted without gaps.
        ok = ok && Select("SELECT kind, offset FROM offsets ORDER BY kind, id", [&](sqlite3_stmt* st) {
            (sqlite3_column_int(st, 0) == 0 ? glo.m_SoundOffsets : glo.m_RecoOffsets)
                .push_back(static_cast<DWORD>(sqlite3_column_int64(st, 1)));
        });
        return ok;
    }

private:
    template <class Bind>
    void Insert(const char* sql, Bind bind)
    {
        m_rows.Insert(sql, bind);
    }
    template <class Row>
    bool Select(const char* sql, Row row) const
    {
        return m_rows.Select(sql, row);
    }
    static void BindText(sqlite3_stmt* st, int i, const CxWString& text) { SqliteRows::BindText(st, i, text); }
    static CxWString ColumnText(sqlite3_stmt* st, int i) { return SqliteRows::ColumnText(st, i); }
    // Stores the codes as raw bytes, so one code is 4 bytes. SQLITE_TRANSIENT makes SQLite copy
    // the bytes during the bind.
    static void BindCodes(sqlite3_stmt* st, int i, const std::vector<DWORD>& codes)
    {
        sqlite3_bind_blob(st, i, codes.data(), static_cast<int>(codes.size() * sizeof(DWORD)), SQLITE_TRANSIENT);
    }
    static void ColumnCodes(sqlite3_stmt* st, int i, std::vector<DWORD>& codes)
    {
        const auto* data = static_cast<const DWORD*>(sqlite3_column_blob(st, i));
        // The byte count divided by sizeof(DWORD) gives the code count, so 8 bytes give two codes.
        // An empty list reads back as 0 bytes, which gives an empty range and an empty vector.
        codes.assign(data, data + sqlite3_column_bytes(st, i) / sizeof(DWORD));
    }

    SqliteRows m_rows;
};

// Built once, after MadeUp, from what our Load read. Both sides therefore hold the same records,
// and reference.db sits inside the made-up folder.
const SqliteGlossary& Reference()
{
    static const std::unique_ptr<SqliteGlossary> reference = [] {
        CGloV6Impl glo;
        // Load leaves sounds and recognition records on disk and keeps only their offsets. The
        // reference therefore has offset rows and no sound table.
        BENCH_EXPECT(glo.Load(MadeUp().windows), "the made-up glossary loads");
        return std::make_unique<SqliteGlossary>(MadeUp().linux + "/reference.db", glo);
    }();
    return *reference;
}

// Sizes are compared first because the three-iterator std::equal reads b for as many elements as a
// has.
template <class T>
bool SameSets(const std::set<T>& a, const std::set<T>& b, bool (*same)(const T&, const T&))
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

// Before the rounds, one untimed-by-rounds load of each side is checked. Ours is timed once and
// printed against its 100 ms goal.
BenchRounds LoadRounds()
{
    const Glossary& g = MadeUp();
    {
        CGloV6Impl glo;
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = glo.Load(g.windows);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        BENCH_EXPECT(loaded, "Load answers true");
        // m_Sounds stays empty because sounds are read on demand. Each offset index has kFNs + 1
        // entries, 20,001.
        BENCH_EXPECT(glo.m_FNs.size() == kFNs && glo.m_Links.size() == kLinks && glo.m_Sounds.empty() &&
                         glo.m_SoundOffsets.size() == kFNs + 1u && glo.m_RecoOffsets.size() == kFNs + 1u,
                     "the tables and indexes loaded");
        CGloSound sound;
        // Reads sound 10000 through the loaded index and checks it is the record with that id.
        BENCH_EXPECT(glo.GetSound(kFNs / 2, sound) && sound.m_wId == kFNs / 2, "a sound read on demand");
        std::printf("Load with indexes, 20,000 FNs, 60,000 links, 20,000 sounds and recos: %.1f ms (goal: 100 ms)\n", ms);
        const SqliteGlossary& reference = Reference();
        BENCH_EXPECT(reference.Ok(), "the reference database is made");
        CGloV6Impl ref;
        BENCH_EXPECT(reference.Load(ref), "the reference loads");
        // Counts are compared set by set, including both offset vectors.
        BENCH_EXPECT(ref.m_FNs.size() == glo.m_FNs.size() && ref.m_Links.size() == glo.m_Links.size() &&
                         ref.m_Writings.size() == glo.m_Writings.size() &&
                         ref.m_FNTranslations.size() == glo.m_FNTranslations.size() &&
                         ref.m_Comments.size() == glo.m_Comments.size() &&
                         ref.m_SortedFNs.size() == glo.m_SortedFNs.size() &&
                         ref.m_Letters.size() == glo.m_Letters.size() &&
                         ref.m_SoundOffsets.size() == glo.m_SoundOffsets.size() &&
                         ref.m_RecoOffsets.size() == glo.m_RecoOffsets.size(),
                     "the reference reads as many records");
        // Only writings are compared field by field, by id and text.
        BENCH_EXPECT(SameSets<CGloWriting>(ref.m_Writings, glo.m_Writings,
                                           [](const CGloWriting& a, const CGloWriting& b) {
                                               return a.m_wId == b.m_wId && a.m_strText == b.m_strText;
                                           }),
                     "the reference reads the same writings");
    }
    // The first function times our Load and the second the SQLite reference. Each call starts from
    // a fresh CGloV6Impl so no load inserts into sets already filled.
    return TimeRounds(
        [&] {
            CGloV6Impl glo;
            return BenchSeconds([&] { benchmark::DoNotOptimize(glo.Load(g.windows)); });
        },
        [&] {
            CGloV6Impl glo;
            return BenchSeconds([&] { benchmark::DoNotOptimize(Reference().Load(glo)); });
        });
}

// Runs during static initialisation, so the rounds are registered before the benchmark main runs.
[[maybe_unused]] const bool kRegistered = [] {
    RegisterRounds("glossary_load_20000", 0, LoadRounds);
    return true;
}();

}  // namespace

namespace {

// The rebuild of the sorted list and letters of 20,000 FNs, whose ordering
// computes both sort keys on every comparison, against the sort a user would
// write: each key computed once, then the same collation and tie-breaks.
struct Words {
    // Holds only the language, FNs and writings, which are what BuildSortedLists is given below.
    CGloV6Impl glossary;
    // The expected result for every run of ours, computed once by SortOnce.
    std::vector<WORD> order;  // the FN ids in writing order, by the reference
};

// A writing with its sort key computed once, plus its raw text and id for tie-breaks.
struct Keyed {
    CxWString key;
    CxWString raw;
    WORD id;
};

// Computes each writing's key once and sorts by the language's locale, ignoring case. Equal keys
// fall back to the raw text, then the id. The returned ids are in that order.
std::vector<WORD> SortOnce(const CGloV6Impl& glossary)
{
    const BYTE language = glossary.m_Language;
    const UINT codePage = LanguageTable[language].codePage;
    const LCID locale = LanguageTable[language].langId;
    std::vector<Keyed> keyed;
    for (const CGloWriting& w : glossary.m_Writings) {
        CxWString key;
        // The key is converted to the language's code page and back, so the comparison sees it
        // after that round trip.
        key.SetMultiByte(CGloV6::GetSortKey(w.m_strText, language).ToMultiByte(static_cast<int>(codePage)),
                         static_cast<int>(codePage));
        keyed.push_back({key, w.m_strText, w.m_wId});
    }
    std::sort(keyed.begin(), keyed.end(), [locale](const Keyed& a, const Keyed& b) {
        // Lengths of -1 compare up to each string's terminator. CSTR_EQUAL, and a 0 return on
        // failure, both fall through to the tie-breaks.
        const int r = CompareStringW(locale, NORM_IGNORECASE, a.key, -1, b.key, -1);
        if (r == CSTR_LESS_THAN) return true;
        if (r == CSTR_GREATER_THAN) return false;
        const int raw = a.raw.Compare(b.raw);
        // Ids are unique, so no two entries tie and the order is total. For example, ids 12 and 40
        // with the same key and text sort as 12, then 40.
        return raw != 0 ? raw < 0 : a.id < b.id;
    });
    std::vector<WORD> order;
    for (const Keyed& k : keyed) order.push_back(k.id);
    return order;
}

const Words& RebuildInput()
{
    // Allocated once and never deleted, so it stays valid for every iteration of both benchmarks.
    static const Words* words = [] {
        auto* w = new Words;
        // A fixed seed gives every run the same writings and so the same expected order.
        std::mt19937 gen(7);
        w->glossary.m_Language = GetLanguageFromCode("FRA");
        for (WORD id = 1; id <= kFNs; ++id) {
            CGloFN fn(id);
            fn.m_wWritingId = id;
            fn.m_bKind = 1;
            w->glossary.m_FNs.insert(fn);
            CGloWriting writing(id);
            // Every fifth writing, such as ids 5 and 10, starts with "la ". Many writings
            // therefore share their first characters.
            writing.m_strText = (id % 5 == 0 ? CxWString(u"la ") : CxWString()) + Word(gen);
            w->glossary.m_Writings.insert(writing);
        }
        w->order = SortOnce(w->glossary);
        return w;
    }();
    return *words;
}

// Only BuildSortedLists is timed. Copying the input beforehand and checking the order afterwards
// run with timing paused.
void OursRebuild(benchmark::State& state)
{
    const Words& input = RebuildInput();
    for (auto _ : state) {
        state.PauseTiming();
        CGloV6Impl glo;
        glo.m_Language = input.glossary.m_Language;
        // Copies of the input FNs and writings, so each iteration starts with no sorted list of
        // its own.
        glo.m_FNs = input.glossary.m_FNs;
        glo.m_Writings = input.glossary.m_Writings;
        state.ResumeTiming();
        const bool built = glo.BuildSortedLists();
        state.PauseTiming();
        std::vector<WORD> order;
        // Reads the sorted places in set order and collects their FN ids to compare with the
        // reference order.
        for (const CGloSortedFN& place : glo.m_SortedFNs) order.push_back(place.m_wFNId);
        // The check runs on every iteration, so any run whose order differs from SortOnce is
        // reported.
        BENCH_EXPECT(built && order == input.order, "the sorted list in the reference's order");
        state.ResumeTiming();
    }
}

void RefRebuild(benchmark::State& state)
{
    const Words& input = RebuildInput();
    // The whole of SortOnce is timed, key computation included. Passing the result's data pointer
    // to DoNotOptimize keeps the sort from being dropped.
    for (auto _ : state) benchmark::DoNotOptimize(SortOnce(input.glossary).data());
}

[[maybe_unused]] const bool kRebuildRegistered = [] {
    // Real time is used for both, so the paused sections in OursRebuild stay out of the reported
    // time.
    benchmark::RegisterBenchmark("ours/glossary_rebuild_20000", OursRebuild)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ref/glossary_rebuild_20000", RefRebuild)->UseRealTime()->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
