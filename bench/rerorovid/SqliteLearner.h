// The five-year learner's records as rows of one SQLite database (WAL,
// synchronous=FULL) beside the learner's files: the reference of the
// benchmarks that load, update or save the learner. As many rows as the
// learner's files hold records.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FiveYearLearner.h"

// The learner's records as rows, on the learner's storage.
class SqliteLearner {
public:
    explicit SqliteLearner(const std::string& path) : m_Path(path)
    {
        BENCH_EXPECT(sqlite3_open(path.c_str(), &m_Db) == SQLITE_OK, "the reference database opens");
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        // The WITHOUT ROWID tables are keyed by their composite primary keys; profile's (fn, type)
        // key is what the prepared profile UPDATE looks rows up by.
        Exec("CREATE TABLE profile(fn INTEGER, type INTEGER, writing INTEGER, sound INTEGER, exposure INTEGER,"
             " test INTEGER, result INTEGER, PRIMARY KEY(fn, type)) WITHOUT ROWID");
        Exec("CREATE TABLE grammar(point INTEGER, keyword INTEGER, type INTEGER, exposure INTEGER, test INTEGER,"
             " result INTEGER, PRIMARY KEY(point, keyword, type)) WITHOUT ROWID");
        // report keeps an integer rowid id, plus an index on (lesson, type, item) for lookups by
        // item.
        Exec("CREATE TABLE report(id INTEGER PRIMARY KEY, lesson INTEGER, type INTEGER, item INTEGER, done INTEGER,"
             " result INTEGER, modes INTEGER, links INTEGER, rel INTEGER)");
        Exec("CREATE INDEX report_item ON report(lesson, type, item)");
        Exec("CREATE TABLE acttime(lesson INTEGER, type INTEGER, seconds INTEGER, PRIMARY KEY(lesson, type))"
             " WITHOUT ROWID");
        Exec("CREATE TABLE synthetic(id INTEGER PRIMARY KEY, counts BLOB)");
        Exec("CREATE TABLE progression(day INTEGER PRIMARY KEY, total INTEGER, lexical INTEGER, grammatical INTEGER)");
        // As many records as the learner's files hold.
        Exec("BEGIN");
        // m_Insert is reused for each table in turn: it is prepared, stepped and finalized before
        // the next Prepare overwrites it. ?3 appears twice, so for fn 2 the row is (2, type, 1,
        // 11, 14, 14, 1).
        Prepare("INSERT INTO profile VALUES(?1, ?2, 1, 11, ?3, ?3, 1)", m_Insert);
        for (int fn = 1; fn <= FiveYearLearner::kFNs; ++fn)
            for (int type : {0, 1, 2, 3, 5}) Step(m_Insert, {fn, type, fn * 7});
        sqlite3_finalize(m_Insert);
        Prepare("INSERT INTO grammar VALUES(?1, ?2, ?3, 5, 5, 1)", m_Insert);
        for (int sp = 0; sp < FiveYearLearner::kGramPoints; ++sp)
            for (int keyword = 0; keyword < 3; ++keyword)
                for (int type : {6, 7, 9}) Step(m_Insert, {(100 + sp) * 1000 + 1, keyword, type});
        sqlite3_finalize(m_Insert);
        Prepare("INSERT INTO report(lesson, type, item, done, result, modes, links, rel)"
                " VALUES(?1, ?2, ?3, ?4, 1, 1, 5, 3)", m_Insert);
        const int done = FiveYearLearner::kDays * FiveYearLearner::kActivitiesPerDay;
        // Twice the learner's activity count, with lesson cycling 0–59, type 0–11 and item 0–2. In
        // a new table the first row inserted (n = 0) gets id 1, the row m_Scanned updates.
        for (int n = 0; n < 2 * done; ++n) Step(m_Insert, {n % 60, n % 12, n % 3, n});
        sqlite3_finalize(m_Insert);
        Prepare("INSERT INTO acttime VALUES(?1, ?2, 60)", m_Insert);
        for (int lesson = 0; lesson < FiveYearLearner::kLessons; ++lesson)
            for (int type = 0; type < 12; ++type) Step(m_Insert, {lesson, type});
        sqlite3_finalize(m_Insert);
        Exec("INSERT INTO synthetic VALUES(1, zeroblob(4096))");
        Prepare("INSERT INTO progression VALUES(?1, 50, 40, 30)", m_Insert);
        for (int d = 0; d < FiveYearLearner::kDays; ++d) Step(m_Insert, {d});
        sqlite3_finalize(m_Insert);
        // It is cleared after its last finalize because the destructor finalizes only the four
        // statements kept for Activity.
        m_Insert = nullptr;
        Exec("COMMIT");
        // ?3 sets exposure and test to the same bound value, and result becomes 2.
        Prepare("UPDATE profile SET exposure = ?3, test = ?3, result = 2 WHERE fn = ?1 AND type = ?2", m_Profile);
        Prepare("INSERT INTO report(lesson, type, item, done, result, modes, links, rel)"
                " VALUES(1, 2, 1, ?1, 2, 1, 5, 3)", m_Report);
        Prepare("UPDATE report SET rel = ?1 WHERE id = 1", m_Scanned);
        Prepare("UPDATE acttime SET seconds = seconds + 60 WHERE lesson = 1 AND type = 2", m_Time);
    }
    ~SqliteLearner()
    {
        // The statements are finalized before the close, since sqlite3_close refuses a connection
        // with statements still open. Then the database, WAL and shared-memory files are removed,
        // and failed removals are ignored.
        for (sqlite3_stmt* s : {m_Profile, m_Report, m_Scanned, m_Time}) sqlite3_finalize(s);
        sqlite3_close(m_Db);
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((m_Path + suffix).c_str());
    }
    // Copying is deleted because the object owns the connection and its statements; a copy would
    // finalize and close them twice.
    SqliteLearner(const SqliteLearner&) = delete;
    SqliteLearner& operator=(const SqliteLearner&) = delete;

    // The rows a word-association activity changes, in one transaction: the
    // exposure and test records of its four words, the new report record,
    // the lesson's scanned record and its activity time (the synthetic
    // profile and the day's progression stay as they are).
    void Activity(int n)
    {
        // One commit per activity covers eleven statements: 8 profile updates (4 words times types
        // 0 and 2), one report insert, one scanned update and one time update. Under
        // synchronous=FULL, that commit is where the sync cost falls.
        Exec("BEGIN");
        for (int w = 0; w < 4; ++w)
            for (int type : {0, 2}) Step(m_Profile, {1 + (n * 4 + w) % FiveYearLearner::kFNs, type, n});
        Step(m_Report, {n});
        Step(m_Scanned, {n % 5});
        Step(m_Time, {});
        Exec("COMMIT");
    }

    // Opens the database at path and reads every row of every table into
    // memory, as a loader of the learner would; the number of values read.
    static size_t LoadAll(const std::string& path)
    {
        // LoadAll is static and uses its own read-only connection, so it can time a load apart
        // from any open SqliteLearner.
        sqlite3* db = nullptr;
        BENCH_EXPECT(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
                     "the reference database opens");
        size_t values = 0;
        std::vector<sqlite3_int64> numbers;
        std::vector<std::string> blobs;
        for (const char* table : {"profile", "grammar", "report", "acttime", "synthetic", "progression"}) {
            sqlite3_stmt* stmt = nullptr;
            const std::string sql = std::string("SELECT * FROM ") + table;
            BENCH_EXPECT(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK, "sqlite: " + sql);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const int columns = sqlite3_column_count(stmt);
                for (int c = 0; c < columns; ++c, ++values) {
                    // Only the synthetic blob column is read as bytes; every other column is read
                    // as a 64-bit integer.
                    if (sqlite3_column_type(stmt, c) == SQLITE_BLOB)
                        blobs.emplace_back(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                           size_t(sqlite3_column_bytes(stmt, c)));
                    else
                        numbers.push_back(sqlite3_column_int64(stmt, c));
                }
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return values;
    }

private:
    void Exec(const char* sql)
    {
        BENCH_EXPECT(sqlite3_exec(m_Db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, std::string("sqlite: ") + sql);
    }
    void Prepare(const char* sql, sqlite3_stmt*& stmt)
    {
        BENCH_EXPECT(sqlite3_prepare_v2(m_Db, sql, -1, &stmt, nullptr) == SQLITE_OK, std::string("sqlite: ") + sql);
    }
    // Step binds its values to parameters 1, 2, … in order and expects SQLITE_DONE, since it is
    // meant only for INSERT and UPDATE. The reset lets the prepared statement be stepped again.
    void Step(sqlite3_stmt* stmt, std::initializer_list<int> values)
    {
        int i = 1;
        for (int v : values) sqlite3_bind_int(stmt, i++, v);
        BENCH_EXPECT(sqlite3_step(stmt) == SQLITE_DONE, "sqlite: a step");
        sqlite3_reset(stmt);
    }

    std::string m_Path;
    sqlite3* m_Db = nullptr;
    // m_Insert lives only for the duration of the constructor. The other four statements stay
    // prepared for Activity until the destructor finalizes them.
    sqlite3_stmt* m_Insert = nullptr;
    sqlite3_stmt *m_Profile = nullptr, *m_Report = nullptr, *m_Scanned = nullptr, *m_Time = nullptr;
};
