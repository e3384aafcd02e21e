// Loading a discipline's grammar (nine CRC-guarded t_Gr_* tables) made up of
// 1,000 points with their titles, 20,000 subpoints, 20,000 parts and 100,000
// links, against the same records read from SQLite (a table per set) into
// the same ordered sets. The goal is a load of at most 100 ms (printed before
// timing). Before timing, the loaded grammar and the reference's are compared
// with the one saved. Ours and the reference in turns over rounds.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CGramV6Impl.h"
#include "CString.h"
#include "PathMap.h"
#include "SqliteRows.h"
#include "SystemFolders.h"

namespace {

namespace fs = std::filesystem;

// The nine table files the constructor expects in the folder after Save; their sizes are summed
// into m_bytes, and fs::file_size without an error_code throws if any one of them is absent.
const char* const kFiles[] = {"t_Gr_Points.set", "t_Gr_Titles.set", "t_Gr_Pictures.set", "t_Gr_Subpoints.set",
                              "t_Gr_Parts.set", "t_Gr_SubpointTitles.set", "t_Gr_keywords.set", "t_Gr_Links.set",
                              "t_Gr_Bubbles.set"};

// Fills g with a fixed layout: points 1 to 1,000, one title per point in language 1, and 20
// subpoints per point each with one part numbered 1. A subpoint's id is point * 1000 + n, so point
// 7 owns 7001 to 7020.
void MakeGrammar(CGramV6Impl& g)
{
    // A fixed seed makes every run build the same grammar, so the saved tables and the timings
    // stay comparable between runs.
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
            // Category is 10,000,000 plus a value below 90,000,000, so it always has eight digits
            // (10,000,000 to 99,999,999).
            s.m_dwCategory = 10000000u + gen() % 90000000u;
            g.m_Subpoints.insert(s);
            // Part number 1 of subpoint p * 1000 + n, with a kind from 0 to 3.
            CGramPart part(p * 1000u + n, 1, BYTE(gen() % 4));
            part.m_dwValue2 = gen();
            g.m_Parts.insert(part);
        }
    }
    // Counts the set rather than the draws: a drawn link with a key already held adds nothing, so
    // the loop can run more than 100,000 times before the set is full.
    while (g.m_Links.size() < 100000) {
        // Always names an existing subpoint: point 1 to 1,000 times 1,000, plus 1 to 20, e.g. 42 *
        // 1000 + 5 = 42005.
        const DWORD subpoint = (1 + gen() % 1000) * 1000u + 1 + gen() % 20;
        // Target is subpoint * 100 plus 0 to 9, e.g. 42005 gives 4200500 to 4200509; the largest,
        // 100002009, still fits a DWORD.
        CGramLink link(1 + gen() % 5000, 0xAA000000u + gen() % 0x1000000u, subpoint * 100 + gen() % 10);
        link.m_bType = 1;
        g.m_Links.insert(link);
    }
}

// Owns a private temporary folder holding the saved grammar for the whole run, and removes the
// folder when destroyed.
class BenchGrammar {
public:
    BenchGrammar()
    {
        const fs::path base = MapPath(GetTempFolder());
        std::random_device random;
        // Tries up to 100 random names; create_directory answers false for a name that already
        // exists, so a folder another run holds is never reused.
        for (int i = 0; i < 100 && m_folder.empty(); ++i) {
            const fs::path candidate = base / ("grammarbench-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) m_folder = candidate;
        }
        // With no folder, nothing is made or saved and the later load checks fail.
        if (m_folder.empty()) {
            BENCH_EXPECT(false, "grammar: no private folder");
            return;
        }
        MakeGrammar(m_saved);
        // The folder must be set before Save, and Save must run before the file sizes are read.
        m_saved.SetFolder(Win());
        BENCH_EXPECT(m_saved.Save(), "grammar: cannot save the tables");
        for (const char* name : kFiles) m_bytes += fs::file_size(m_folder / name);
    }
    ~BenchGrammar()
    {
        std::error_code ec;
        // The error_code form keeps the destructor from throwing if removal fails.
        if (!m_folder.empty()) fs::remove_all(m_folder, ec);
    }
    // The folder in the form SetFolder and Load are given.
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
    // Built once on first use; as a function-local static it is destroyed at exit, which removes
    // the folder.
    static const BenchGrammar grammar;
    return grammar;
}

// Walks the sets in their iteration order. Links, subpoints and titles are compared field by
// field, over the listed fields only; points and parts are compared only by count. The
// four-iterator std::equal answers false when the lengths differ.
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

// The grammar's records in one SQLite database beside its files (WAL), a
// table per set keyed as the set is, read back into the same sets.
class SqliteGrammar {
public:
    // Opens the database, creates a table per set, then inserts every record between BEGIN and
    // COMMIT, so all inserts share one transaction instead of one each.
    SqliteGrammar(const std::string& file, const CGramV6Impl& g) : m_rows(file)
    {
        m_rows.Exec("PRAGMA journal_mode=WAL;"
                    "CREATE TABLE points (id INTEGER PRIMARY KEY, info INTEGER, flag INTEGER, text TEXT);"
                    "CREATE TABLE titles (point INTEGER, language INTEGER, title TEXT, PRIMARY KEY (point, language)) "
                    "WITHOUT ROWID;"
                    "CREATE TABLE subpoints (id INTEGER PRIMARY KEY, level INTEGER, category INTEGER);"
                    "CREATE TABLE parts (subpoint INTEGER, number INTEGER, kind INTEGER, value1 INTEGER, value2 INTEGER, "
                    "value3 INTEGER, value4 INTEGER, value5 INTEGER, PRIMARY KEY (subpoint, number)) WITHOUT ROWID;"
                    "CREATE TABLE links (source INTEGER, item INTEGER, target INTEGER, value INTEGER, type INTEGER, "
                    "PRIMARY KEY (source, item, target)) WITHOUT ROWID;"
                    "BEGIN;");
        for (const CGramPoint& p : g.m_Points)
            m_rows.Insert("INSERT INTO points VALUES (?, ?, ?, ?)", [&](sqlite3_stmt* st) {
                sqlite3_bind_int(st, 1, p.m_wId);
                sqlite3_bind_int(st, 2, p.m_bInfo);
                sqlite3_bind_int(st, 3, p.m_bFlag);
                SqliteRows::BindText(st, 4, p.m_strText);
            });
        for (const CGramTitle& t : g.m_Titles)
            m_rows.Insert("INSERT INTO titles VALUES (?, ?, ?)", [&](sqlite3_stmt* st) {
                sqlite3_bind_int(st, 1, t.m_wPointId);
                sqlite3_bind_int(st, 2, t.m_bLanguage);
                SqliteRows::BindText(st, 3, t.m_strTitle);
            });
        for (const CGramSubpoint& sp : g.m_Subpoints)
            m_rows.Insert("INSERT INTO subpoints VALUES (?, ?, ?)", [&](sqlite3_stmt* st) {
                // DWORD fields are bound as 64-bit because values above INT_MAX, such as items
                // from 0xAA000000, would turn negative through sqlite3_bind_int.
                sqlite3_bind_int64(st, 1, sp.m_dwId);
                sqlite3_bind_int(st, 2, sp.m_bLevel);
                sqlite3_bind_int64(st, 3, sp.m_dwCategory);
            });
        for (const CGramPart& part : g.m_Parts)
            m_rows.Insert("INSERT INTO parts VALUES (?, ?, ?, ?, ?, ?, ?, ?)", [&](sqlite3_stmt* st) {
                sqlite3_bind_int64(st, 1, part.m_dwSubpointId);
                sqlite3_bind_int(st, 2, part.m_bNumber);
                sqlite3_bind_int(st, 3, part.m_bKind);
                sqlite3_bind_int(st, 4, part.m_bValue1);
                sqlite3_bind_int64(st, 5, part.m_dwValue2);
                sqlite3_bind_int64(st, 6, part.m_dwValue3);
                sqlite3_bind_int(st, 7, part.m_bValue4);
                sqlite3_bind_int(st, 8, part.m_bValue5);
            });
        for (const CGramLink& l : g.m_Links)
            m_rows.Insert("INSERT INTO links VALUES (?, ?, ?, ?, ?)", [&](sqlite3_stmt* st) {
                sqlite3_bind_int64(st, 1, l.m_dwSourceId);
                sqlite3_bind_int64(st, 2, l.m_dwItem);
                sqlite3_bind_int64(st, 3, l.m_dwTarget);
                sqlite3_bind_int(st, 4, l.m_wValue);
                sqlite3_bind_int(st, 5, l.m_bType);
            });
        m_rows.Exec("COMMIT;");
    }

    bool Ok() const { return m_rows.Ok(); }

    // Appends into g without clearing it, so callers pass an empty grammar. Each SELECT sorts by
    // its table's key and inserts with end() as the hint, so each row goes in after the one
    // before. The && chain stops at the first failed query, leaving later sets unread and g partly
    // filled.
    bool Load(CGramV6Impl& g) const
    {
        bool ok = m_rows.Select("SELECT * FROM points ORDER BY id", [&](sqlite3_stmt* st) {
            CGramPoint p(static_cast<WORD>(sqlite3_column_int(st, 0)));
            p.m_bInfo = static_cast<BYTE>(sqlite3_column_int(st, 1));
            p.m_bFlag = static_cast<BYTE>(sqlite3_column_int(st, 2));
            p.m_strText = SqliteRows::ColumnText(st, 3);
            g.m_Points.insert(g.m_Points.end(), std::move(p));
        });
        ok = ok && m_rows.Select("SELECT * FROM titles ORDER BY point, language", [&](sqlite3_stmt* st) {
            CGramTitle t(static_cast<WORD>(sqlite3_column_int(st, 0)), static_cast<BYTE>(sqlite3_column_int(st, 1)));
            t.m_strTitle = SqliteRows::ColumnText(st, 2);
            g.m_Titles.insert(g.m_Titles.end(), std::move(t));
        });
        ok = ok && m_rows.Select("SELECT * FROM subpoints ORDER BY id", [&](sqlite3_stmt* st) {
            // Read back as 64-bit and narrowed, undoing the 64-bit bind used for the DWORD on
            // insert.
            CGramSubpoint sp(static_cast<DWORD>(sqlite3_column_int64(st, 0)));
            sp.m_bLevel = static_cast<BYTE>(sqlite3_column_int(st, 1));
            sp.m_dwCategory = static_cast<DWORD>(sqlite3_column_int64(st, 2));
            g.m_Subpoints.insert(g.m_Subpoints.end(), sp);
        });
        ok = ok && m_rows.Select("SELECT * FROM parts ORDER BY subpoint, number", [&](sqlite3_stmt* st) {
            CGramPart part(static_cast<DWORD>(sqlite3_column_int64(st, 0)), static_cast<BYTE>(sqlite3_column_int(st, 1)),
                           static_cast<BYTE>(sqlite3_column_int(st, 2)));
            part.m_bValue1 = static_cast<BYTE>(sqlite3_column_int(st, 3));
            part.m_dwValue2 = static_cast<DWORD>(sqlite3_column_int64(st, 4));
            part.m_dwValue3 = static_cast<DWORD>(sqlite3_column_int64(st, 5));
            part.m_bValue4 = static_cast<BYTE>(sqlite3_column_int(st, 6));
            part.m_bValue5 = static_cast<BYTE>(sqlite3_column_int(st, 7));
            g.m_Parts.insert(g.m_Parts.end(), part);
        });
        ok = ok && m_rows.Select("SELECT * FROM links ORDER BY source, item, target", [&](sqlite3_stmt* st) {
            CGramLink l(static_cast<DWORD>(sqlite3_column_int64(st, 0)), static_cast<DWORD>(sqlite3_column_int64(st, 1)),
                        static_cast<DWORD>(sqlite3_column_int64(st, 2)));
            l.m_wValue = static_cast<WORD>(sqlite3_column_int(st, 3));
            l.m_bType = static_cast<BYTE>(sqlite3_column_int(st, 4));
            g.m_Links.insert(g.m_Links.end(), l);
        });
        return ok;
    }

private:
    SqliteRows m_rows;
};

BenchRounds LoadRounds()
{
    // The grammar is saved on this first call, before anything is timed.
    const BenchGrammar& grammar = Grammar();
    {
        CGramV6Impl check;
        // The printed figure is this single load, the first one; the rounds below measure the load
        // separately.
        const double seconds = BenchSeconds([&] { BENCH_EXPECT(check.Load(grammar.Win()), "grammar: load failed"); });
        BENCH_EXPECT(SameTables(check, grammar.Saved()), "grammar: loaded tables differ from the saved ones");
        std::printf("Grammar load, 1,000 points, 20,000 subpoints and parts, 100,000 links: %.1f ms (goal: 100 ms)\n",
                    seconds * 1e3);
    }
    // Static so the database is built only once; it lies in the grammar's folder and, made after
    // the grammar, is destroyed before it, so it is closed before the folder is removed.
    static const SqliteGrammar reference((grammar.Folder() / "reference.db").string(), grammar.Saved());
    BENCH_EXPECT(reference.Ok(), "grammar: the reference database is made");
    {
        CGramV6Impl check;
        // The reference's answer is checked against the saved grammar too, so both sides are timed
        // on the same data.
        BENCH_EXPECT(reference.Load(check), "grammar: the reference failed");
        BENCH_EXPECT(SameTables(check, grammar.Saved()), "grammar: the reference's tables differ from the saved ones");
    }
    return TimeRounds(
        [&] {
            // A fresh grammar per round, made outside the timed part, so Load never appends to a
            // filled set and construction is not counted.
            CGramV6Impl g;
            return BenchSeconds([&] { benchmark::DoNotOptimize(g.Load(grammar.Win())); });
        },
        [&] {
            CGramV6Impl g;
            // The reference also loads into an empty grammar each round, matching what our side is
            // given.
            return BenchSeconds([&] { benchmark::DoNotOptimize(reference.Load(g)); });
        });
}

const bool kRegistered = [] {
    // Runs during static initialisation, before main, so the benchmark is known by the time the
    // run starts.
    RegisterRounds("grammar_load_1000p_20000s_100000l", 0, LoadRounds);
    return true;
}();

}  // namespace
