// The content database on SQLite (a Content.mdb in a folder of TMPDIR) and
// on PostgreSQL (a private server of scripts/postgres-server), against
// unixODBC called by hand with the same driver:
// - reading: cgGetPackageTranslations of 100,000 rows of t_Translations
//   against SQLExecDirect, SQLFetch and SQLGetData filling the same
//   CPackageTranslation records (goal: within 1.5x);
// - writing: 10,000 INSERTs with bound values in one transaction through
//   CAdoDatabase::Execute against SQLPrepare once, then SQLBindParameter and
//   SQLExecute per row (goal: within 1.2x).
// Ours and the reference are timed in turns over several rounds (the side
// that goes first alternates); each reports its median, the spread of the
// per-round ratios is given as counters. Before timing, what the two read or
// wrote is compared. SQLite is timed by the process's CPU time (see
// Stopwatch), PostgreSQL by the wall clock.
#include <sys/wait.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CContentDatabase.h"
#include "CPackageTranslationList.h"
#include "Coursebase.h"
#include "CoursebaseState.h"
#include "DbSession.h"  // unixODBC's headers with the platform's types
#include "LanguageTable.h"
#include "PathMap.h"

#ifndef VELMORA_MULTIARCH
// Used only by Driver to build the ODBC drivers' library paths when the build defines no multiarch
// folder of its own.
#define VELMORA_MULTIARCH "x86_64-linux-gnu"
#endif

namespace {

// Must match the 0 to 99999 series that fills t_Translations; Run checks that ours returns exactly
// this count.
constexpr int kReadRows = 100000;
constexpr int kInsertRows = 10000;
constexpr int kRounds = 7;
// The discipline number written into Content.ini and given the D001 folder in Bench.
constexpr DWORD kDiscipline = 1;

// Wall time, or the process's CPU time: on SQLite all the work is done in
// this process, and its CPU time leaves out what other programs of the
// machine take; a server works in its own process, so PostgreSQL is timed
// by the wall clock.
class Stopwatch {
public:
    explicit Stopwatch(bool cpu) : m_cpu(cpu), m_start(Now()) {}
    double Seconds() const { return Now() - m_start; }

private:
    double Now() const
    {
        timespec t{};
        // CLOCK_PROCESS_CPUTIME_ID adds the CPU time of all this process's threads;
        // CLOCK_MONOTONIC is wall time.
        clock_gettime(m_cpu ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    bool m_cpu;
    double m_start;
};

// Takes a copy so the caller's per-round order, which the ratios pair up, stays intact. For
// kRounds 7 it returns the element at index 3. Report returns early on empty input, so it is never
// called with none.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// With the default folder, Driver("psqlodbcw.so") gives
// "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so".
std::string Driver(const char* library) { return std::string("/usr/lib/" VELMORA_MULTIARCH "/odbc/") + library; }

// Runs a shell command; its output, or throws.
std::string Shell(const std::string& command)
{
    // stderr joins stdout, so a failing command's message is carried in the exception text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    // A command killed by a signal also counts as a failure, not only a nonzero exit code.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command + " failed: " + out);
    return out;
}

std::string Quote(const std::string& s)
{
    std::string out = "'";
    // Each single quote becomes '\'' (close the quote, an escaped quote, reopen), so it's becomes
    // 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A folder of TMPDIR, removed at the end.
struct Folder {
    Folder()
    {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        // A random name under temp_directory_path, which follows TMPDIR.
        path = (base / ("velmora-dbbench-" + std::to_string(random()))).string();
        std::filesystem::create_directories(path);
    }
    ~Folder()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// The private PostgreSQL server, stopped at the end of the program.
class Server {
public:
    // m_folder is declared first, so the folder exists before the start script is run against it.
    Server()
    {
        m_script = std::string(VELMORA_SOURCE_DIR) + "/scripts/postgres-server";
        Shell(Quote(m_script) + " start " + Quote(m_folder.path));
        // The script leaves the server's port in a file named port in the folder.
        std::ifstream(m_folder.path + "/port") >> m_port;
        if (m_port <= 0) throw std::runtime_error("the PostgreSQL server gave no port");
    }
    ~Server()
    {
        try {
            // The stop script runs in the destructor body, before m_folder is destroyed and
            // removes the server's data; errors are swallowed so destruction cannot throw.
            Shell(Quote(m_script) + " stop " + Quote(m_folder.path));
        } catch (...) {
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    // The system's connection text, and the driver's own.
    std::string Connection() const
    {
        // Connection names the driver by its registered name for our layer; DriverText names the
        // library file itself for the reference.
        return "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(m_port) + ";Database=postgres";
    }
    std::string DriverText() const
    {
        return "DRIVER={" + Driver("psqlodbcw.so") + "};Server=127.0.0.1;Port=" + std::to_string(m_port) +
               ";Database=postgres";
    }

private:
    Folder m_folder;
    std::string m_script;
    int m_port = 0;
};

// --- The reference: unixODBC by hand --------------------------------------------------------

bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

class RawConnection {
public:
    explicit RawConnection(const std::string& text)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        // ODBC 3 behaviour must be declared on the environment before a connection handle can be
        // allocated from it.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        // A copy, because SQLDriverConnect takes a non-const SQLCHAR pointer.
        std::string copy = text;
        if (!Ok(SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(copy.data()), SQL_NTS, nullptr, 0, nullptr,
                                 SQL_DRIVER_NOPROMPT)))
            throw std::runtime_error("the reference cannot connect: " + text);
    }
    ~RawConnection()
    {
        // Disconnect first, then free the connection handle, then the environment it came from.
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // "SELECT * FROM t_Translations" into records, as the reader fills them.
    bool ReadTranslations(CPackageTranslationList& list)
    {
        SQLHSTMT stmt;
        if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt))) return false;
        // SELECT * is read by position: column 1 id, 2 language, 3 type, 4 text.
        bool ok = Ok(SQLExecDirect(stmt, const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>("SELECT * FROM t_Translations")),
                                   SQL_NTS));
        // One buffer of 4096 wide characters serves every row and every piece of a long text.
        std::vector<SQLWCHAR> buffer(4096);
        while (ok) {
            const SQLRETURN rc = SQLFetch(stmt);
            if (rc == SQL_NO_DATA) break;
            if (!Ok(rc)) {
                ok = false;
                break;
            }
            SQLINTEGER id = 0, language = 0, type = 0;
            SQLLEN indicator = 0;
            // A NULL in any of the three number columns fails the read.
            ok = Ok(SQLGetData(stmt, 1, SQL_C_SLONG, &id, 0, &indicator)) && indicator != SQL_NULL_DATA &&
                 Ok(SQLGetData(stmt, 2, SQL_C_SLONG, &language, 0, &indicator)) && indicator != SQL_NULL_DATA &&
                 Ok(SQLGetData(stmt, 3, SQL_C_SLONG, &type, 0, &indicator)) && indicator != SQL_NULL_DATA;
            if (!ok || language < 0 || language > 255) break;
            CPackageTranslation* record = list.AddNew();
            record->m_IdString = static_cast<DWORD>(id);
            record->m_IdLanguage = static_cast<BYTE>(language);
            record->m_IdDataType = static_cast<DWORD>(type);
            // The text straight from the buffer when it fits (the driver ends it with a NUL).
            std::u16string longer;
            // Repeated SQLGetData calls on column 4 return the text in successive pieces until
            // SQL_NO_DATA.
            for (;;) {
                const SQLLEN bytes = static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR));
                const SQLRETURN got = SQLGetData(stmt, 4, SQL_C_WCHAR, buffer.data(), bytes, &indicator);
                if (got == SQL_NO_DATA) break;
                if (!Ok(got) || indicator == SQL_NULL_DATA) {
                    ok = false;
                    break;
                }
                // Truncation is known from SQL_SUCCESS_WITH_INFO with an unknown total or a total
                // at least the buffer's size.
                const bool more = got == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= bytes);
                // The usual case: a text that fits in one piece is assigned straight from the
                // buffer without the extra string.
                if (!more && longer.empty()) {
                    record->m_String.m_Text = reinterpret_cast<const WCHAR*>(buffer.data());
                    break;
                }
                // A truncated piece holds buffer.size() - 1 characters because the driver keeps
                // the last unit for the NUL; with 4096 units that is 4095 per piece, and the final
                // piece's length comes from the indicator in bytes divided by two.
                const size_t chars = more ? buffer.size() - 1 : static_cast<size_t>(indicator) / sizeof(SQLWCHAR);
                longer.append(reinterpret_cast<const char16_t*>(buffer.data()), chars);
                if (!more) {
                    record->m_String.m_Text = longer.c_str();
                    break;
                }
            }
            const BYTE lang = record->m_IdLanguage;
            // A language beyond LanguageTable gets code page 1252.
            record->m_String.m_CodePage = lang < LANGUAGE_COUNT ? LanguageTable[lang].codePage : WORD(1252);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return ok;
    }

    // The rows prepared once, each bound and executed, in one transaction.
    bool Insert(const std::vector<std::u16string>& texts)
    {
        // With autocommit off, the statements below form one transaction until SQLEndTran;
        // autocommit is switched back on afterwards for the connection's next use.
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        SQLHSTMT stmt;
        bool ok = Ok(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt));
        if (ok)
            ok = Ok(SQLPrepare(stmt, const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>("INSERT INTO t_Inserts VALUES (?,?,?,?)")),
                               SQL_NTS));
        // The parameters are bound by address, so these variables must stay alive and in place
        // until each SQLExecute reads them.
        SQLINTEGER id = 0, language = 0, type = 1;
        std::u16string text;
        SQLLEN textLength = 0;
        for (int i = 0; ok && i < static_cast<int>(texts.size()); ++i) {
            id = i + 1;
            language = 14 + i % 4;
            text = texts[static_cast<size_t>(i)];
            textLength = static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR));
            // Rebinding on every row is needed for the text: assigning a new string can move its
            // buffer, and textLength serves as both the buffer length and the length indicator.
            ok = Ok(SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &id, 0, nullptr)) &&
                 Ok(SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &language, 0, nullptr)) &&
                 Ok(SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &type, 0, nullptr)) &&
                 Ok(SQLBindParameter(stmt, 4, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, std::max<SQLULEN>(text.size(), 1),
                                     0, text.data(), textLength, &textLength)) &&
                 Ok(SQLExecute(stmt));
        }
        if (ok) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        // Commit when every row succeeded, otherwise roll back; success needs both the rows and
        // the end of the transaction.
        ok = Ok(SQLEndTran(SQL_HANDLE_DBC, m_dbc, ok ? SQL_COMMIT : SQL_ROLLBACK)) && ok;
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        return ok;
    }

private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
};

// --- Ours ---------------------------------------------------------------------------------

// The discipline's database of the open course.
CContentDatabase* Database()
{
    CCoursebaseState& state = GetCoursebaseState();
    // The lock covers only the lookup; the database pointer is used after it is released.
    MutexLock lock(state.m_lock);
    CDiscipline* discipline = state.Find(kDiscipline);
    return discipline ? discipline->m_pDatabase : nullptr;
}

bool OursInsert(CContentDatabase& database, const std::vector<std::u16string>& texts)
{
    try {
        database.m_pConnection->BeginTrans();
    } catch (const CDbError&) {
        return false;
    }
    bool ok = true;
    // Values match the reference's binding: ids from 1, languages 14 to 17, type 1. The loop stops
    // at the first failed Execute.
    for (int i = 0; ok && i < static_cast<int>(texts.size()); ++i)
        ok = database.Execute(u"INSERT INTO t_Inserts VALUES (?,?,?,?)",
                              {CDbVariant::I4(i + 1), CDbVariant::I4(14 + i % 4), CDbVariant::I4(1),
                               CDbVariant::Text(texts[static_cast<size_t>(i)])});
    // Commit or rollback failures arrive as CDbError and are reported as false.
    try {
        if (ok) database.m_pConnection->CommitTrans();
        else database.m_pConnection->RollbackTrans();
    } catch (const CDbError&) {
        return false;
    }
    return ok;
}

// A digest of records: every field, in order.
std::string Digest(const CPackageTranslationList& list)
{
    // Base-31 polynomial hash over every field, wrapping at 64 bits, prefixed with the count.
    // Example: one record {1, 14, 1, 1252, "A"} gives 1, 45, 1396, 44528, then 44528 * 31 + 65 =
    // 1380433, so the digest is "1:1380433".
    unsigned long long sum = 0;
    for (DWORD i = 0; i < list.GetCount(); ++i) {
        const CPackageTranslation* t = list.GetAt(i);
        sum = sum * 31 + t->m_IdString;
        sum = sum * 31 + t->m_IdLanguage;
        sum = sum * 31 + t->m_IdDataType;
        sum = sum * 31 + t->m_String.m_CodePage;
        for (const char16_t* c = t->m_String.m_Text.GetString(); *c; ++c) sum = sum * 31 + *c;
    }
    return std::to_string(list.GetCount()) + ":" + std::to_string(sum);
}

// --- The two engines --------------------------------------------------------------------------

// What each side does, per engine.
struct Rounds {
    // Seconds per round for each side, read and insert kept separately so each pair of vectors
    // lines up round by round.
    std::vector<double> readOurs, readRef, insertOurs, insertRef;
};

std::vector<std::u16string> InsertTexts()
{
    std::vector<std::u16string> texts;
    for (int i = 0; i < kInsertRows; ++i) {
        const std::string s = "Inserted text " + std::to_string(i) + " of a package";
        texts.emplace_back(s.begin(), s.end());
        // Each text ends with non-ASCII characters, so the wide-text path is exercised; the ASCII
        // prefix converts byte by byte.
        texts.back() += u" \u00e9t\u00e9";
    }
    return texts;
}

// Runs ours and the reference in turns (the side that goes first
// alternating), a round to warm up, then kRounds timed: each side's seconds.
void Alternate(const std::function<double()>& ours, const std::function<double()>& ref, std::vector<double>& oursTimes,
               std::vector<double>& refTimes)
{
    // Round -1 warms up and is dropped. In C++, -1 % 2 is -1, so the warm-up runs the reference
    // first; of the 7 timed rounds, 0, 2, 4 and 6 start with ours and 1, 3 and 5 with the
    // reference.
    for (int round = -1; round < kRounds; ++round) {
        double o, f;
        if (round % 2 == 0) {
            o = ours();
            f = ref();
        } else {
            f = ref();
            o = ours();
        }
        if (round < 0) continue;
        oursTimes.push_back(o);
        refTimes.push_back(f);
    }
}

// The primary key on (f_IdString, f_IdLanguage) makes a second insert of the same rows fail, which
// is why the table is emptied before every insert run.
constexpr const WCHAR* kCreateInserts =
    u"CREATE TABLE t_Inserts (f_IdString INTEGER, f_IdLanguage INTEGER, CONSTRAINT x PRIMARY KEY (f_IdString, "
    u"f_IdLanguage), f_IdDataType INTEGER, f_String MEMO)";

// Reading: the course's discipline 1 with a Content.mdb made through the
// layer, opened with cgOpen_Database; on PostgreSQL its database then
// connects to the server. The table is filled by the engine's own
// statement. Writing: t_Inserts of another database (Inserts.mdb, or the
// server's), so that the rows read stay as they are. The reference connects
// with the driver text the layer gives the driver (with the file's plain
// path instead, our connection's reads were measured twice as slow: two
// connections to one SQLite file in one process).
class Bench {
public:
    // CPU time is used only for SQLite, where there is no server.
    explicit Bench(const Server* server) : m_cpuTime(!server)
    {
        const std::string course = m_folder.path + "/course";
        std::filesystem::create_directories(course + "/D001");
        // Content.ini declares discipline 1, so cgOpen_Database finds its database in the D001
        // folder.
        std::ofstream(course + "/Content.ini") << "[001]\r\nDiscipline=1\r\nType=0\r\nParam=14\r\n";
        const CString root = UnmapPath(course);
        CString connect;
        if (!CContentDatabase::ConnectionText(root + "\\D001\\", &connect))
            throw std::runtime_error("no connection text");
        // The database file must exist before cgOpen_Database opens the course.
        CDbConnection::CreateDatabase(connect);
        if (!cgOpen_Database(root, 0)) throw std::runtime_error("cgOpen_Database failed");
        CContentDatabase* database = Database();
        if (!database) throw std::runtime_error("no database");
        // On PostgreSQL the discipline's database is reopened on the server connection, so the
        // reads go to the server.
        if (server && !database->Open(server->Connection().c_str(), "", "", false))
            throw std::runtime_error(std::string("cannot connect to the server: ") + database->m_strError.c_str());
        // Dropped first so a leftover table from an earlier run does not stop CREATE_TRANSLATIONS;
        // failure is ignored when there is none.
        static_cast<void>(database->Execute(u"DROP TABLE IF EXISTS t_Translations"));
        // Row i gets id i / 4 + 1 and language 14 + i % 4, giving ids 1 to 25000 each with four
        // languages; e.g. i = 5 gives id 2, language 15, "Translation 5 …". SQLite builds the
        // series with a recursive query, PostgreSQL with generate_series.
        const bool made =
            database->Execute(CContentDatabase::CREATE_TRANSLATIONS) &&
            database->Execute(server ? u"INSERT INTO t_Translations SELECT i / 4 + 1, 14 + i % 4, 1, 'Translation ' "
                                       u"|| i || ' of the package names, d\u00e9j\u00e0 vu' FROM generate_series(0, 99999) AS i"
                                     : u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
                                       u"INSERT INTO t_Translations SELECT i / 4 + 1, 14 + i % 4, 1, 'Translation ' || i "
                                       u"|| ' of the package names, d\u00e9j\u00e0 vu' FROM n");
        if (!made) throw std::runtime_error(std::string("cannot fill the table: ") + database->m_strError.c_str());

        const std::string inserts = m_folder.path + "/Inserts.mdb";
        const std::string writer = server ? server->Connection()
                                          : "DRIVER={Microsoft Access Driver (*.mdb)};DBQ={" +
                                                std::string(UnmapPath(inserts).c_str()) + "}";
        // Only the SQLite side needs its file created; the server's database already exists.
        if (!server) CDbConnection::CreateDatabase(writer.c_str());
        if (!m_writer.Open(writer.c_str(), "", "", false))
            throw std::runtime_error(std::string("cannot open the writing database: ") + m_writer.m_strError.c_str());
        static_cast<void>(m_writer.Execute(u"DROP TABLE IF EXISTS t_Inserts"));
        if (!m_writer.Execute(kCreateInserts))
            throw std::runtime_error(std::string("cannot make t_Inserts: ") + m_writer.m_strError.c_str());

        // mode=rw and NoCreat=1 make the reference open the files made above, not create new ones.
        const std::string options = "?mode=rw;NoCreat=1;Timeout=60000";
        // The reference reads the same Content.mdb through its own connection.
        m_readText = server ? server->DriverText()
                            : "DRIVER={" + Driver("libsqlite3odbc.so") + "};Database=file:" + course +
                                  "/D001/Content.mdb" + options;
        m_writeText = server ? server->DriverText()
                             : "DRIVER={" + Driver("libsqlite3odbc.so") + "};Database=file:" + inserts + options;
    }
    // m_writer is destroyed after this body and m_folder last, so the folder outlives every
    // connection into it.
    ~Bench() { cgClose(); }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    Rounds Run()
    {
        Rounds r;
        {
            // Connected outside the timed calls, so connecting is not measured; the scope closes
            // it before the write phase starts.
            RawConnection raw(m_readText);
            CPackageTranslationList ours, ref;
            BENCH_EXPECT(cgGetPackageTranslations(kDiscipline, &ours), "read: cgGetPackageTranslations failed");
            BENCH_EXPECT(raw.ReadTranslations(ref), "read: the reference failed");
            BENCH_EXPECT(ours.GetCount() == DWORD(kReadRows), "read: not every row");
            // Comparing full digests checks every field and the code page choice of both readers
            // before anything is timed.
            BENCH_EXPECT(Digest(ours) == Digest(ref), "read: the two read different records");
            Alternate(
                [&] {
                    // The list is made before the watch starts and freed after Seconds returns, so
                    // neither is timed.
                    CPackageTranslationList list;
                    const Stopwatch watch(m_cpuTime);
                    benchmark::DoNotOptimize(cgGetPackageTranslations(kDiscipline, &list));
                    return watch.Seconds();
                },
                [&] {
                    CPackageTranslationList list;
                    const Stopwatch watch(m_cpuTime);
                    benchmark::DoNotOptimize(raw.ReadTranslations(list));
                    return watch.Seconds();
                },
                r.readOurs, r.readRef);
        }
        {
            RawConnection raw(m_writeText);
            const std::vector<std::u16string> texts = InsertTexts();
            BENCH_EXPECT(OursInsert(m_writer, texts), "insert: ours failed");
            // InsertedDigest also empties the table, so the reference's rows do not clash with
            // ours on the primary key.
            const std::string oursRows = InsertedDigest();
            BENCH_EXPECT(raw.Insert(texts), "insert: the reference failed");
            BENCH_EXPECT(InsertedDigest() == oursRows, "insert: the two wrote different rows");
            Alternate(
                [&] {
                    // Emptying the table happens before the watch starts, so it is not part of
                    // either side's time.
                    Empty();
                    const Stopwatch watch(m_cpuTime);
                    benchmark::DoNotOptimize(OursInsert(m_writer, texts));
                    return watch.Seconds();
                },
                [&] {
                    Empty();
                    const Stopwatch watch(m_cpuTime);
                    benchmark::DoNotOptimize(raw.Insert(texts));
                    return watch.Seconds();
                },
                r.insertOurs, r.insertRef);
        }
        return r;
    }

private:
    void Empty() { BENCH_EXPECT(m_writer.Execute(u"DELETE FROM t_Inserts"), "insert: the table is not emptied"); }
    // The rows written, then emptied.
    std::string InsertedDigest()
    {
        std::string digest;
        // Count and sums stand in for comparing the rows one by one; each column is read as a
        // double.
        CAdoRecordset* rows = m_writer.OpenRecordset(
            u"SELECT COUNT(*), SUM(f_IdString), SUM(f_IdLanguage), SUM(LENGTH(f_String)) FROM t_Inserts");
        if (rows) {
            for (LONG c = 0; c < 4; ++c) {
                double value = 0;
                rows->GetField(c, &value);
                digest += std::to_string(value) + ";";
            }
            m_writer.CloseRecordset(rows);
        }
        // Emptying after each digest leaves the table ready for the next insert.
        Empty();
        return digest;
    }

    // Declared first, so the folder exists before any database is made in it and is removed only
    // after the other members are gone.
    Folder m_folder;
    bool m_cpuTime;
    CContentDatabase m_writer;
    std::string m_readText;
    std::string m_writeText;
};

const Rounds& SqliteRounds()
{
    // Runs once; the ours and ref benchmarks of an engine both read these rounds, so both sides
    // come from the same run. On failure the mismatch is reported and empty rounds make Report
    // skip.
    static const Rounds rounds = [] {
        try {
            Bench bench(nullptr);
            return bench.Run();
        } catch (const std::exception& e) {
            BenchMismatch(std::string("SQLite: ") + e.what());
            return Rounds{};
        }
    }();
    return rounds;
}

const Rounds& PostgresRounds()
{
    static const Rounds rounds = [] {
        try {
            // The server is declared before the bench, so the bench closes its connections and the
            // course before the server is stopped.
            Server server;
            Bench bench(&server);
            return bench.Run();
        } catch (const std::exception& e) {
            BenchMismatch(std::string("PostgreSQL: ") + e.what());
            return Rounds{};
        }
    }();
    return rounds;
}

void Report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& ref, bool isOurs,
            double goal)
{
    if (ours.empty() || ref.empty()) {
        state.SkipWithError("no rounds");
        return;
    }
    const double median = Median(isOurs ? ours : ref);
    // The same median goes to each iteration, and with Iterations(1) it becomes the reported
    // manual time.
    for (auto _ : state) state.SetIterationTime(median);
    if (!isOurs) return;
    std::vector<double> ratios;
    // Each ratio pairs the two sides' times from the same round, so both were measured under the
    // same conditions.
    for (size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / ref[i]);
    state.counters["ratio_lo"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_hi"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["goal"] = goal;
    state.counters["rounds"] = kRounds;
}

void OursReadSqlite(benchmark::State& s) { Report(s, SqliteRounds().readOurs, SqliteRounds().readRef, true, 1.5); }
void RefReadSqlite(benchmark::State& s) { Report(s, SqliteRounds().readOurs, SqliteRounds().readRef, false, 1.5); }
void OursInsertSqlite(benchmark::State& s) { Report(s, SqliteRounds().insertOurs, SqliteRounds().insertRef, true, 1.2); }
void RefInsertSqlite(benchmark::State& s) { Report(s, SqliteRounds().insertOurs, SqliteRounds().insertRef, false, 1.2); }
void OursReadPostgres(benchmark::State& s) { Report(s, PostgresRounds().readOurs, PostgresRounds().readRef, true, 1.5); }
void RefReadPostgres(benchmark::State& s) { Report(s, PostgresRounds().readOurs, PostgresRounds().readRef, false, 1.5); }
void OursInsertPostgres(benchmark::State& s)
{
    Report(s, PostgresRounds().insertOurs, PostgresRounds().insertRef, true, 1.2);
}
void RefInsertPostgres(benchmark::State& s)
{
    Report(s, PostgresRounds().insertOurs, PostgresRounds().insertRef, false, 1.2);
}

}  // namespace

// UseManualTime makes the reported time the value from SetIterationTime; a single iteration is
// enough because the rounds are already run.
#define DATABASE_BENCH(function, name)                                                                   \
    BENCHMARK(function)->Name(name)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)

DATABASE_BENCH(OursReadSqlite, "ours/sqlite_cgGetPackageTranslations_100000");
DATABASE_BENCH(RefReadSqlite, "ref/sqlite_cgGetPackageTranslations_100000");
DATABASE_BENCH(OursInsertSqlite, "ours/sqlite_bound_inserts_10000");
DATABASE_BENCH(RefInsertSqlite, "ref/sqlite_bound_inserts_10000");
DATABASE_BENCH(OursReadPostgres, "ours/postgres_cgGetPackageTranslations_100000");
DATABASE_BENCH(RefReadPostgres, "ref/postgres_cgGetPackageTranslations_100000");
DATABASE_BENCH(OursInsertPostgres, "ours/postgres_bound_inserts_10000");
DATABASE_BENCH(RefInsertPostgres, "ref/postgres_bound_inserts_10000");
