// Loading the item files of a made-up course: 120 lessons and their videos,
// 60 linked items each. Reference: the same items and links as rows of an
// SQLite database in the same folder, opened and read whole into memory
// (one row a link: lesson, item code, link code, then the link's values).
// Ours and the reference in turns.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CLessonsData.h"
#include "PathMap.h"

namespace {

// Course is the shared fixture: a new temporary folder, the lesson files written by CLessonsData,
// and the SQLite reference holding the same links. files lists the paths the loader is expected to
// find, and rows counts the reference rows inserted.
struct Course {
    std::string folder;
    std::vector<std::string> files;
    std::string db;
    size_t rows = 0;
    Course()
    {
        // The random_device suffix gives each run its own folder, and Diag is made up front
        // because the expected file paths below all sit under folder/Diag.
        folder = (std::filesystem::temp_directory_path() / ("velmora-bench-lessons-" + std::to_string(std::random_device()()))).string();
        std::filesystem::create_directories(folder + "/Diag");
        CLessonsData store;
        db = folder + "/items.db";
        sqlite3* out = nullptr;
        sqlite3_open(db.c_str(), &out);
        // The table is created and a transaction opened in one call, so every insert runs inside
        // it until the COMMIT after the loops.
        sqlite3_exec(out, "CREATE TABLE link(lesson INTEGER, item INTEGER, code INTEGER, a INTEGER, b INTEGER, c INTEGER);"
                          "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(out, "INSERT INTO link VALUES(?1, ?2, ?3, ?4, ?5, ?6)", -1, &insert, nullptr);
        // row binds its values to parameters 1, 2, … in order, steps once, then resets so the same
        // prepared statement serves the next row.
        auto row = [&](std::initializer_list<sqlite3_int64> values) {
            int i = 1;
            for (sqlite3_int64 v : values) sqlite3_bind_int64(insert, i++, v);
            BENCH_EXPECT(sqlite3_step(insert) == SQLITE_DONE, "sqlite: a row");
            sqlite3_reset(insert);
            ++rows;
        };
        // There are 120 lessons times 2 subs, so 240 lesson numbers and 240 files; each has 60
        // items of 5 rows, giving 72,000 reference rows.
        for (DWORD lesson = 0; lesson < 120; ++lesson) {
            for (DWORD sub : {0u, 1u}) {
                const DWORD n = CLessonsData::MakeDiagLessonNum(1, 10001 + lesson, sub);
                for (DWORD item = 1; item <= 60; ++item) {
                    // The item sits in bits 17 to 22 (60 < 64), below bit 25. For item 3 and w 2,
                    // the link code at the next step is 0xA0000000 | 0x60000 | 2 = 0xA0060002.
                    CActItem* a = store.GetOrCreateActItem(n, 0xA0000000u | (1u << 25) | (item << 17));
                    for (WORD w = 1; w <= 4; ++w) {
                        a->m_LexLinks.insert({0xA0000000u | (item << 17) | w, WORD(item + w), w, w});
                        row({n, item, 0xA0000000u | (item << 17) | w, item + w, w, w});
                    }
                    // The single grammar link reuses the code of lexical link w = 1; its reference
                    // row fills b and c with 0.
                    a->m_GramLinks.insert({0xA0000000u | (item << 17) | 1, 120305});
                    row({n, item, 0xA0000000u | (item << 17) | 1, 120305, 0, 0});
                }
                // Each lesson is saved once all 60 of its items are in the store.
                store.SaveLessonData(n, UnmapPath(folder));
                files.push_back(folder + "/Diag/AI" + std::to_string(n) + ".dgn");
            }
        }
        sqlite3_finalize(insert);
        BENCH_EXPECT(sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "sqlite: the rows");
        sqlite3_close(out);
    }
    ~Course()
    {
        std::error_code ec;
        // The error_code form keeps removal failures from throwing while statics are destroyed at
        // exit.
        std::filesystem::remove_all(folder, ec);
    }
};

const Course& TheCourse()
{
    // The local static is built on the first call only, so LoadRounds pays for the fixture before
    // its timed rounds, and it is torn down at program exit.
    static const Course course;
    return course;
}

// The rows of the reference database read into memory; their number.
size_t ReadRows(const std::string& db)
{
    sqlite3* in = nullptr;
    BENCH_EXPECT(sqlite3_open_v2(db.c_str(), &in, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK, "sqlite: open");
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(in, "SELECT * FROM link", -1, &select, nullptr);
    std::vector<sqlite3_int64> values;
    size_t rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        // All six columns of each row are copied out, so the reference does a full read, not just
        // a row count.
        for (int c = 0; c < 6; ++c) values.push_back(sqlite3_column_int64(select, c));
        ++rows;
    }
    sqlite3_finalize(select);
    sqlite3_close(in);
    return rows;
}

BenchRounds LoadRounds()
{
    const Course& course = TheCourse();
    return TimeRounds(
        [&] {
            // Each round loads into a fresh store, and only the Load call sits inside the clock;
            // the count check runs after it.
            CLessonsData store;
            bool ok = false;
            const double seconds = BenchSeconds([&] { ok = store.Load(1, UnmapPath(course.folder), 0, nullptr, nullptr); });
            BENCH_EXPECT(ok && store.GetLessons().size() == course.files.size(), "every lesson loaded");
            return seconds;
        },
        [&] {
            size_t rows = 0;
            const double seconds = BenchSeconds([&] { rows = ReadRows(course.db); });
            BENCH_EXPECT(rows == course.rows, "every row of the reference read");
            return seconds;
        });
}

const bool kRegistered = [] {
    // Registration runs during static initialisation through the immediately called lambda.
    RegisterRounds("LoadCourse", 0, LoadRounds);
    return true;
}();

}  // namespace
