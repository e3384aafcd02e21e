// The database wrapper: opening (the engine picked by the file, the
// identifier table), table names, statements, recordsets handed out and
// closed, and the errors it keeps and logs. Databases are made and read back
// by the sqlite3 program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "CContentDatabase.h"
#include "CxThreadLog.h"
#include "DatabaseTestSupport.h"

using namespace dbtest;

namespace {

// Names in the order the wrapper holds them, converted to code page 1252.
std::vector<std::string> TableNames(const CAdoDatabase& database)
{
    std::vector<std::string> names;
    for (DWORD i = 0; i < database.m_TableNames.GetSize(); ++i)
        names.push_back(database.m_TableNames.GetAt(i).ToMultiByte(1252).c_str());
    return names;
}

}  // namespace

TEST(CAdoDatabase, OpenPicksTheFileAndMakesTheIdentifierTable)
{
    // Each case builds Content.mdb in its own folder with sqlite3 and opens it through the
    // wrapper; after Close, t_Identifiers is read back with sqlite3. tables lists the expected
    // names in sorted order.
    const struct {
        const char* name;
        const char* folder;       // holds the file
        const char* make;         // sqlite3 statements; "junk": other bytes; null: no file
        bool readOnly;
        bool result;
        DWORD error;
        const char* identifiers;  // t_Identifiers afterwards ("-": no such table)
        std::vector<std::string> tables;
    } cases[] = {
        {"a new database gets t_Identifiers and its row", "db", "PRAGMA user_version = 1;", false, true, 0,
         "0|3|Version Number\n", {}},
        {"an existing t_Identifiers is left as it is", "db",
         "CREATE TABLE t_Identifiers (f_IdTable INTEGER PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT);"
         "INSERT INTO t_Identifiers VALUES (0, 9, 'mine'), (4, 41, '');",
         false, true, 0, "0|9|mine\n4|41|\n", {"t_Identifiers"}},
        {"T_IDENTIFIERS counts as present", "db",
         "CREATE TABLE T_IDENTIFIERS (f_IdTable INTEGER PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT);", false,
         true, 0, "", {"T_IDENTIFIERS"}},
        {"user tables listed, views not", "db",
         "CREATE TABLE t_B (a INTEGER); CREATE TABLE t_A (a INTEGER); CREATE VIEW v AS SELECT * FROM t_A;", false,
         true, 0, "0|3|Version Number\n", {"t_A", "t_B"}},
        {"read only: no table is made, the open succeeds", "db", "CREATE TABLE t_A (a INTEGER);", true, true, 0, "-",
         {"t_A"}},
        {"a folder with ; and =", "a;b=c", "PRAGMA user_version = 1;", false, true, 0, "0|3|Version Number\n", {}},
        {"a folder with a quote", "it's", "PRAGMA user_version = 1;", false, true, 0, "0|3|Version Number\n", {}},
        {"a missing file", "db", nullptr, false, false, 2, "", {}},
        {"junk", "db", "junk", false, false, 2, "", {}},
        {"a folder with } is refused", "a}b", "PRAGMA user_version = 1;", false, false, 2, "-", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so no file from an earlier case is seen.
        TestFolder t;
        t.MakeFolder(c.folder);
        const std::string rel = std::string(c.folder) + "/Content.mdb";
        // 4096 bytes of 'j' are no database; a null make leaves no file, so the open meets a
        // missing one.
        if (c.make && std::string(c.make) == "junk") t.Put(rel, std::string(4096, 'j'));
        else if (c.make) MakeSqlite(t.Linux(rel), c.make);
        // Taken before the open, so a failed or read-only open can be shown to leave every file
        // unchanged.
        const auto before = t.Snapshot();

        CContentDatabase database;
        // Win and Linux name the same file: one for the wrapper's connection string, one for
        // sqlite3.
        const bool opened = database.Open(FileConnection(t.Win(rel)).c_str(), "", "", c.readOnly);
        EXPECT_EQ(opened, c.result);
        EXPECT_EQ(database.m_nError, c.error);
        EXPECT_EQ(database.IsOpen(), c.result);
        // A failed open reports 2, leaves IsOpen false, lists no tables and touches no file, as
        // the missing file, the junk and the folder with } show.
        if (!c.result) {
            EXPECT_TRUE(t.Snapshot() == before);
            EXPECT_TRUE(TableNames(database).empty());
            continue;
        }
        // Nothing failed, but the identifier table a read-only database cannot take.
        EXPECT_EQ(database.m_strError.IsEmpty(), !c.readOnly) << database.m_strError.c_str();
        // Sorted so the comparison with the case's list does not depend on the wrapper's order.
        std::vector<std::string> names = TableNames(database);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.tables);
        // Closed before sqlite3 reads the file.
        EXPECT_TRUE(database.Close());
        // Counts only a table named exactly t_Identifiers; the count is used when the case expects
        // none.
        const std::string listed =
            Sqlite(t.Linux(rel), "SELECT count(*) FROM sqlite_master WHERE name = 't_Identifiers';");
        // "-" means no such table and every file as before; "" checks nothing more; otherwise the
        // rows are compared, one "f_IdTable|f_NextId|f_Comment" line each, in f_IdTable order.
        if (std::string(c.identifiers) == "-") {
            EXPECT_EQ(listed, "0\n");
            EXPECT_TRUE(t.Snapshot() == before);
        } else if (*c.identifiers) {
            EXPECT_EQ(Sqlite(t.Linux(rel), "SELECT * FROM t_Identifiers ORDER BY f_IdTable;"), c.identifiers);
        }
    }
}

TEST(CAdoDatabase, OpenAgainAndCloseTwice)
{
    TestFolder t;
    // Two databases, so the reopen can be told apart by its table names.
    MakeSqlite(t.Linux("a.mdb"), "CREATE TABLE t_A (a INTEGER); INSERT INTO t_A VALUES (1), (2);");
    MakeSqlite(t.Linux("b.mdb"), "CREATE TABLE t_B (b INTEGER);");
    CContentDatabase database;
    ASSERT_TRUE(database.Open(FileConnection(t.Win("a.mdb")).c_str(), "", "", false));
    CAdoRecordset* first = database.OpenRecordset(u"SELECT * FROM t_A");
    CAdoRecordset* second = database.OpenRecordset(u"SELECT a FROM t_A WHERE a = 2");
    ASSERT_TRUE(first && second);
    // Each open recordset is held in m_Recordsets.
    EXPECT_EQ(database.m_Recordsets.GetSize(), 2u);

    // Open on an open object closes it (and its recordsets) first.
    ASSERT_TRUE(database.Open(FileConnection(t.Win("b.mdb")).c_str(), "", "", false));
    // The old recordsets are gone, and the names now come from b.mdb alone.
    EXPECT_EQ(database.m_Recordsets.GetSize(), 0u);
    EXPECT_EQ(TableNames(database), (std::vector<std::string>{"t_B"}));

    // OpenRecordset gives null when no row matches, so these succeed only because the reopen wrote
    // t_Identifiers and its row into b.mdb.
    ASSERT_NE(database.OpenRecordset(u"SELECT * FROM t_Identifiers"), nullptr);
    ASSERT_NE(database.OpenRecordset(u"SELECT f_NextId FROM t_Identifiers"), nullptr);
    // Close releases both recordsets and the connection; closing again still reports true.
    EXPECT_TRUE(database.Close());
    EXPECT_EQ(database.m_Recordsets.GetSize(), 0u);
    EXPECT_FALSE(database.IsOpen());
    EXPECT_EQ(database.m_pConnection, nullptr);
    EXPECT_TRUE(database.Close());
}

// Error 4 marks a closed object or a null statement; 6 marks a recordset the object does not hold.
TEST(CAdoDatabase, ClosedOrMissingArguments)
{
    TestFolder t;
    MakeSqlite(t.Linux("a.mdb"), "CREATE TABLE t_A (a INTEGER);");
    CContentDatabase other;
    ASSERT_TRUE(other.Open(FileConnection(t.Win("a.mdb")).c_str(), "", "", false));
    // A recordset owned by another object, for the foreign-close checks.
    CAdoRecordset* foreign = other.OpenRecordset(u"SELECT * FROM t_Identifiers");
    ASSERT_NE(foreign, nullptr);

    // Never opened: statements, queries and table listing each fail with 4, while Close still
    // succeeds.
    CContentDatabase closed;
    EXPECT_FALSE(closed.Execute(u"DELETE FROM t_A"));
    EXPECT_EQ(closed.m_nError, 4u);
    EXPECT_EQ(closed.OpenRecordset(u"SELECT * FROM t_A"), nullptr);
    EXPECT_EQ(closed.m_nError, 4u);
    EXPECT_FALSE(closed.LoadTableNames());
    EXPECT_EQ(closed.m_nError, 4u);
    EXPECT_TRUE(closed.Close());
    // A closed object ignores CloseRecordset.
    closed.m_nError = 0;
    closed.CloseRecordset(foreign);
    EXPECT_EQ(closed.m_nError, 0u);

    CContentDatabase open;
    ASSERT_TRUE(open.Open(FileConnection(t.Win("a.mdb")).c_str(), "", "", false));
    // Open, but a null statement or query is refused with the same 4.
    EXPECT_FALSE(open.Execute(nullptr));
    EXPECT_EQ(open.m_nError, 4u);
    EXPECT_EQ(open.OpenRecordset(nullptr), nullptr);
    EXPECT_EQ(open.m_nError, 4u);
    // Another object's recordset: 6, and it stays open there.
    open.CloseRecordset(foreign);
    EXPECT_EQ(open.m_nError, 6u);
    // The failed close leaves the recordset registered and open in its owner.
    EXPECT_EQ(other.m_Recordsets.GetSize(), 1u);
    EXPECT_TRUE(foreign->Recordset().IsOpen());
    open.CloseRecordset(nullptr);
    // Only the owner's CloseRecordset removes it.
    other.CloseRecordset(foreign);
    EXPECT_EQ(other.m_Recordsets.GetSize(), 0u);
}

TEST(CAdoDatabase, StatementsAndRecordsets)
{
    TestFolder t;
    MakeSqlite(t.Linux("a.mdb"), "CREATE TABLE t_A (a INTEGER PRIMARY KEY, s TEXT); INSERT INTO t_A VALUES (1, 'x');");
    CContentDatabase database;
    ASSERT_TRUE(database.Open(FileConnection(t.Win("a.mdb")).c_str(), "", "", false));

    // The statements run in order on one database. The duplicate relies on row 1, and after the
    // failures the update still leaves m_nError at 0, so each call sets it afresh.
    const struct {
        const char* name;
        const WCHAR* statement;
        bool result;
        DWORD error;
    } executes[] = {
        {"an insert", u"INSERT INTO t_A VALUES (2, 'y')", true, 0},
        {"a syntax error", u"INSERT INTO t_A VALUES (", false, 2},
        {"a duplicate key", u"INSERT INTO t_A VALUES (1, 'z')", false, 2},
        {"an unknown table", u"DELETE FROM t_None", false, 2},
        {"an update", u"UPDATE t_A SET s = 'w' WHERE a = 1", true, 0},
    };
    for (const auto& c : executes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(database.Execute(c.statement), c.result);
        EXPECT_EQ(database.m_nError, c.error);
    }
    // Bound parameters carry the quote in it's as data, as the readback shows.
    EXPECT_TRUE(database.Execute(u"INSERT INTO t_A VALUES (?, ?)", {CDbVariant::I4(3), CDbVariant::Text(u"it's")}));
    // The readback holds the update's w, the insert's y and the bound row; the failed statements
    // left nothing.
    EXPECT_EQ(Sqlite(t.Linux("a.mdb"), "SELECT * FROM t_A ORDER BY a;"), "1|w\n2|y\n3|it's\n");

    // registered is how much m_Recordsets grows after the query.
    const struct {
        const char* name;
        const WCHAR* statement;
        bool found;
        DWORD error;
        DWORD registered;
    } queries[] = {
        {"rows", u"SELECT * FROM t_A", true, 0, 1},
        {"no row: null, 6, not kept", u"SELECT * FROM t_A WHERE a = 99", false, 6, 0},
        {"a failing query: 2, its holder kept until Close", u"SELECT * FROM t_None", false, 2, 1},
    };
    for (const auto& c : queries) {
        SCOPED_TRACE(c.name);
        const DWORD before = database.m_Recordsets.GetSize();
        CAdoRecordset* recordset = database.OpenRecordset(c.statement);
        EXPECT_EQ(recordset != nullptr, c.found);
        EXPECT_EQ(database.m_nError, c.error);
        EXPECT_EQ(database.m_Recordsets.GetSize(), before + c.registered);
        if (recordset) {
            // A returned recordset already sits on a row, not before the first one.
            EXPECT_FALSE(recordset->Recordset().IsBOF());
            // CloseRecordset returns the count to where it was.
            database.CloseRecordset(recordset);
            EXPECT_EQ(database.m_Recordsets.GetSize(), before);
        }
    }
    EXPECT_TRUE(database.Close());
    // Close also drops the failing query's holder that was kept above.
    EXPECT_EQ(database.m_Recordsets.GetSize(), 0u);
}

TEST(CAdoDatabase, ReportComError)
{
    // Inside 0x80040201 to 0x8004FFFF the code is the low word minus 0x200, as in 0x0E14 - 0x200 =
    // 0x0C14 = 3092, shown as IDispatch error #3092. Elsewhere the code is 0, and the message is
    // Unknown error with the HRESULT in hex.
    const struct {
        const char* name;
        HRESULT error;
        std::u16string source;
        std::u16string description;
        WORD code;
        const char* text;
    } cases[] = {
        {"a dispatch error", HRESULT(0x80040E14), u"", u"", 0x0C14, "[] [] {IDispatch error #3092}"},
        {"unspecified", HRESULT(0x80004005), u"", u"", 0, "[] [] {Unknown error 0x80004005}"},
        {"the first of the range has no dispatch number", HRESULT(0x80040200), u"", u"", 0,
         "[] [] {Unknown error 0x80040200}"},
        {"the last of the range", HRESULT(0x8004FFFF), u"", u"", 0xFDFF, "[] [] {IDispatch error #65023}"},
        {"below the range", HRESULT(0x800401FF), u"", u"", 0, "[] [] {Unknown error 0x800401FF}"},
        {"source and description", HRESULT(0x80040E2F), u"sqlite3odbc", u"UNIQUE constraint failed", 0x0C2F,
         "[sqlite3odbc] [UNIQUE constraint failed] {IDispatch error #3119}"},
        {"a description stops at a NUL", HRESULT(0x80004005), u"", std::u16string(u"ab\0cd", 5), 0,
         "[] [ab] {Unknown error 0x80004005}"},
        {"text in code page 1252", HRESULT(0x80004005), u"", u"caf\u00E9", 0, "[] [caf\xE9] {Unknown error 0x80004005}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CContentDatabase database;
        EXPECT_EQ(database.m_wErrorCode, 0);
        EXPECT_TRUE(database.m_strError.IsEmpty());
        // The text is "[source] [description] {message}"; the description ends at its first NUL
        // and is converted to code page 1252, and m_nError stays 0.
        database.ReportComError(885, CDbError(c.error, c.source, c.description));
        EXPECT_EQ(database.m_wErrorCode, c.code);
        EXPECT_STREQ(database.m_strError.c_str(), c.text);
        EXPECT_EQ(database.m_nError, 0u);
    }
}

TEST(CAdoDatabase, DriverErrorsAreReported)
{
    // t_Identifiers is made beforehand, so the open writes nothing and the snapshot holds across
    // cases.
    TestFolder t;
    MakeSqlite(t.Linux("a.mdb"), "CREATE TABLE t_A (a INTEGER PRIMARY KEY);"
                                 "CREATE TABLE t_Identifiers (f_IdTable INTEGER PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT);");
    const auto before = t.Snapshot();
    const struct {
        const char* name;
        bool readOnly;
        const WCHAR* statement;
        WORD code;
    } cases[] = {
        {"a syntax error: SQLSTATE class 42", false, u"SELEKT 1", 0x0C14},
        {"a duplicate key: class 23", false, u"INSERT INTO t_Identifiers VALUES (0, 1, ''), (0, 2, '')", 0x0C2F},
        {"a write on a read-only connection", true, u"INSERT INTO t_A VALUES (1)", 0},
    };
    // Driver failures get the same codes as the matching dispatch errors: SQLSTATE class 42 gives
    // 0x0C14 and class 23 gives 0x0C2F. A write refused by a read-only connection gives code 0,
    // yet m_nError is 2 in each case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CContentDatabase database;
        ASSERT_TRUE(database.Open(FileConnection(t.Win("a.mdb")).c_str(), "", "", c.readOnly));
        EXPECT_FALSE(database.Execute(c.statement));
        EXPECT_EQ(database.m_nError, 2u);
        EXPECT_EQ(database.m_wErrorCode, c.code);
        // "[source] [description] {message}": the driver and its diagnostic.
        const std::string text = database.m_strError.c_str();
        // Each bracket must hold something, so both the driver's name and its diagnostic reached
        // the text.
        EXPECT_TRUE(std::regex_match(text, std::regex(R"(\[.+\] \[.+\] \{.+\})"))) << text;
        EXPECT_TRUE(database.Close());
        // The file is unchanged after every case; the two-row insert left neither row.
        EXPECT_TRUE(t.Snapshot() == before);
    }
}

TEST(CAdoDatabase, FailuresAreLoggedWithTheirNumbers)
{
    TestFolder t;
    MakeSqlite(t.Linux("a.mdb"), "PRAGMA user_version = 1;");
    // Logging is reset and pointed at a logs folder inside the test folder, so only this test's
    // lines are read.
    CxThreadObjects::DestroyAll();
    CxThreadObjects::Register(t.Win("logs"), "~", 1);
    {
        CContentDatabase database;
        EXPECT_FALSE(database.Execute(u"DELETE FROM t_A"));  // closed: 887
        ASSERT_TRUE(database.Open(FileConnection(t.Win("a.mdb")).c_str(), "", "", false));
        EXPECT_FALSE(database.Execute(u"DELETE FROM t_None"));  // 885 with the text
        EXPECT_EQ(database.OpenRecordset(u"SELECT * FROM t_None"), nullptr);  // 802
        EXPECT_FALSE(database.Open(FileConnection(t.Win("missing.mdb")).c_str(), "", "", false));  // 795
    }
    // Ends the logging before the files are read.
    CxThreadObjects::DestroyAll();
    std::vector<std::string> lines;
    // Lines from every log file, split at CRLF; text after the last CRLF is not taken.
    for (const auto& e : std::filesystem::directory_iterator(t.Linux("logs"))) {
        const std::string bytes = t.Get("logs/" + e.path().filename().string());
        size_t start = 0;
        for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(bytes.substr(start, end - start));
    }
    // One line per failure, in call order.
    ASSERT_EQ(lines.size(), 4u);
    const char* expected[] = {" 2=887", " 2=885 3=", " 2=802 3=", " 2=795 3="};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(lines[i]);
        // Each line carries 200004 and its failure number after 2=; those with a driver or open
        // error text also carry 3=.
        EXPECT_NE(lines[i].find(" 200004 "), std::string::npos);
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos);
    }
    // The statement's failure names the missing table in its text.
    EXPECT_NE(lines[1].find("t_None"), std::string::npos);
}
