// The database layer on SQLite files, with the sqlite3 program as the oracle
// that makes the inputs and reads the results.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <set>
#include <thread>

#include "DbTestSupport.h"

using dbtest::DateOf;
using dbtest::ErrorOf;
using dbtest::FileConnection;
using dbtest::Show;
using dbtest::Sqlite3;
using dbtest::U;

namespace {

// A database file made by sqlite3 from sql, opened through the layer.
struct SqliteFile {
    // The member order matters: folder is built before path, whose initializer calls folder.Linux.
    TestFolder folder;
    std::string path = folder.Linux("Content.mdb");
    CDbConnection connection;

    // The default sql gives a database with one table. The mode is set before Open, as in every
    // use here, so the connection opens in that mode.
    explicit SqliteFile(const std::string& sql = "CREATE TABLE t_Dummy (a INTEGER);", long mode = DB_MODE_READWRITE)
    {
        Sqlite3(folder, path, sql);
        connection.SetMode(mode);
        connection.Open(FileConnection(folder.Win("Content.mdb")).c_str(), "", "");
    }
    // Runs sql through sqlite3 on the same file and returns what it prints: one line per row,
    // columns separated by '|'.
    std::string Oracle(const std::string& sql) const { return Sqlite3(folder, path, sql); }
};

TEST(DbSqlite, OpensBySignatureAndReportsTheEngine)
{
    SqliteFile db;
    EXPECT_EQ(db.connection.State(), DB_STATE_OPEN);
    EXPECT_EQ(db.connection.Engine(), DbEngine::SQLite);
    EXPECT_FALSE(db.connection.IsReadOnly());
    EXPECT_EQ(db.connection.DriverName(), u"sqlite3odbc.so");
    db.connection.Close();
    EXPECT_EQ(db.connection.State(), DB_STATE_CLOSED);
    // A second Close on a closed connection raises nothing and leaves the state CLOSED.
    db.connection.Close();
    EXPECT_EQ(db.connection.State(), DB_STATE_CLOSED);
}

// Each stored value read back through GetCollect, by name and by ordinal.
TEST(DbSqlite, ReadsEachStoredValueAsItsColumnsType)
{
    struct Case {
        const char* declared;
        std::string stored;  // an SQL literal as sqlite3 writes it
        CDbVariant expected;
    };
    // Worked reads: INT32_MIN still fits I4, but 4294967296 does not and comes back as R8. A text
    // stored in an INTEGER column comes back as text. A DATETIME column holding 'not a date' also
    // yields text instead of failing. A date-only value still reads as a date.
    const Case cases[] = {
        {"INTEGER", "42", CDbVariant::I4(42)},
        {"INTEGER", "-2147483648", CDbVariant::I4(INT32_MIN)},
        {"INTEGER", "4294967296", CDbVariant::R8(4294967296.0)},
        {"INTEGER", "NULL", CDbVariant::Null()},
        {"INTEGER", "'abc'", CDbVariant::Text(u"abc")},  // SQLite keeps what it is given
        {"INTEGER", "'caf\xC3\xA9'", CDbVariant::Text(U("caf\xC3\xA9"))},
        {"INTEGER", "2.5", CDbVariant::R8(2.5)},
        // Longer than a piece of the narrow read, a letter cut between two.
        {"INTEGER", "'" + std::string(62, 'a') + "\xC3\xA9\xE2\x82\xAC'",
         CDbVariant::Text(U(std::string(62, 'a') + "\xC3\xA9\xE2\x82\xAC"))},
        {"SMALLINT", "-7", CDbVariant::I2(-7)},
        {"DOUBLE", "2.5", CDbVariant::R8(2.5)},
        {"DOUBLE", "-0.125", CDbVariant::R8(-0.125)},
        {"TEXT", "'007'", CDbVariant::Text(u"007")},
        {"TEXT", "''", CDbVariant::Text(u"")},
        {"TEXT(128)", "'caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80'", CDbVariant::Text(U("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"))},
        {"TEXT", "'it''s'", CDbVariant::Text(u"it's")},
        {"DATETIME", "'2024-02-29 14:30:05'", DateOf(2024, 2, 29, 14, 30, 5)},
        {"DATETIME", "'1999-12-31'", DateOf(1999, 12, 31)},
        {"DATETIME", "NULL", CDbVariant::Null()},
        {"DATETIME", "'not a date'", CDbVariant::Text(u"not a date")},
    };
    // Every case gets its own database file, so no case sees another's row.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + " holding " + c.stored);
        SqliteFile db(std::string("CREATE TABLE t (k INTEGER, v ") + c.declared + "); INSERT INTO t VALUES (1, " + c.stored + ");");
        CDbRecordset rs;
        rs.Open(u"SELECT * FROM t", db.connection);
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(Show(rs.GetCollect(u"v")), Show(c.expected));
        // Lookup by name ignores case: "V" finds column v.
        EXPECT_EQ(Show(rs.GetCollect(u"V")), Show(c.expected));
        EXPECT_EQ(Show(rs.GetCollect(1)), Show(c.expected));
        // Column 0 must still read I4:1, showing that the value read from column 1 did not shift
        // the row's other columns.
        EXPECT_EQ(Show(rs.GetCollect(0)), "I4:1");
    }
}

// Values bound to "?" markers, read back by sqlite3.
TEST(DbSqlite, WritesBoundValuesThatSqlite3ReadsBack)
{
    struct Case {
        const char* declared;
        CDbVariant value;
        const char* stored;  // sqlite3's quote(v)
    };
    // Worked writes: Bool true is stored as -1 and false as 0. Both an empty variant and Null are
    // stored as NULL. Quotes, semicolons and braces in a bound text reach the file literally,
    // showing the value never becomes part of the SQL text.
    const Case cases[] = {
        {"INTEGER", CDbVariant::I4(42), "42"},
        {"INTEGER", CDbVariant::I4(INT32_MIN), "-2147483648"},
        {"INTEGER", CDbVariant::I2(-300), "-300"},
        {"INTEGER", CDbVariant::UI1(255), "255"},
        {"INTEGER", CDbVariant::Bool(true), "-1"},
        {"INTEGER", CDbVariant::Bool(false), "0"},
        {"INTEGER", CDbVariant::Null(), "NULL"},
        {"INTEGER", CDbVariant(), "NULL"},
        {"DOUBLE", CDbVariant::R8(0.1), "0.1"},
        {"TEXT", CDbVariant::Text(u"007"), "'007'"},
        {"TEXT", CDbVariant::Text(u"it's; {a}"), "'it''s; {a}'"},
        {"TEXT", CDbVariant::Text(U("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")), "'\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80'"},
        {"TEXT", CDbVariant::Text(u""), "''"},
        {"DATETIME", DateOf(2024, 7, 1, 14, 30, 0), "'2024-07-01 14:30:00'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + " given " + Show(c.value));
        SqliteFile db(std::string("CREATE TABLE t (k INTEGER, v ") + c.declared + ");");
        // The values fill the "?" markers in order: 1 goes to k, c.value goes to v.
        db.connection.Execute(u"INSERT INTO t VALUES (?, ?)", {CDbVariant::I4(1), c.value});
        // sqlite3's quote() prints a text in single quotes with inner quotes doubled, and NULL as
        // NULL.
        std::string out = db.Oracle("SELECT quote(v) FROM t;");
        EXPECT_EQ(out, std::string(c.stored) + "\n");
        // And through the layer, as it was written.
        CDbRecordset rs;
        rs.Open(u"SELECT v FROM t WHERE k = ?", db.connection, {CDbVariant::I4(1)});
        ASSERT_FALSE(rs.IsEOF());
        // On reading back, a Bool comes back as I4 -1 or 0, an empty variant as NULL, and I2 and
        // UI1 widened to I4. Every other type returns as written.
        if (c.value.Type() == DBVT_BOOL) EXPECT_EQ(Show(rs.GetCollect(0)), c.value.GetBool() ? "I4:-1" : "I4:0");
        else if (c.value.Type() == DBVT_EMPTY) EXPECT_EQ(Show(rs.GetCollect(0)), "NULL");
        else if (c.value.Type() == DBVT_I2 || c.value.Type() == DBVT_UI1) EXPECT_EQ(Show(rs.GetCollect(0)), "I4:" + std::to_string(c.value.GetI4()));
        else EXPECT_EQ(Show(rs.GetCollect(0)), Show(c.value));
    }
}

TEST(DbSqlite, AMemoColumnKeepsItsText)
{
    SqliteFile db;
    // The MEMO column is rewritten to TEXT, so both the bound '007' and the literal '0012' keep
    // their leading zeros.
    db.connection.Execute(u"CREATE TABLE t_Translations (f_IdString INTEGER, f_IdLanguage INTEGER, CONSTRAINT x PRIMARY KEY "
                          u"(f_IdString, f_IdLanguage), f_IdDataType INTEGER, f_String MEMO)");
    db.connection.Execute(u"INSERT INTO t_Translations VALUES (1, 2, 3, ?)", {CDbVariant::Text(u"007")});
    db.connection.Execute(u"INSERT INTO t_Translations VALUES (2, 2, 3, '0012')");
    // ORDER BY 1 sorts these as text: "0012" comes before "007" because '1' is less than '7'.
    EXPECT_EQ(db.Oracle("SELECT f_String, typeof(f_String) FROM t_Translations ORDER BY 1;"), "0012|text\n007|text\n");
    CDbRecordset rs;
    rs.Open(u"SELECT * FROM t_Translations ORDER BY f_IdString", db.connection);
    // The layer's own ORDER BY f_IdString puts row 1 ('007') first.
    EXPECT_EQ(Show(rs.GetCollect(u"f_String")), "BSTR:007");
    rs.MoveNext();
    EXPECT_EQ(Show(rs.GetCollect(u"f_String")), "BSTR:0012");
    // The columns in the order the system wrote them.
    EXPECT_EQ(db.Oracle("SELECT name FROM pragma_table_info('t_Translations');"),
              "f_IdString\nf_IdLanguage\nf_IdDataType\nf_String\n");
}

TEST(DbSqlite, RecordsetMovesAndBounds)
{
    SqliteFile db("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2); INSERT INTO t VALUES (3);");
    CDbRecordset rs;
    rs.Open(u"SELECT a FROM t ORDER BY a", db.connection);
    // The count is already known right after Open, before any row is visited.
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.FieldCount(), 1);
    EXPECT_EQ(rs.FieldName(0), u"a");
    EXPECT_FALSE(rs.IsBOF());
    std::vector<int> seen;
    while (!rs.IsEOF()) {
        seen.push_back(rs.GetCollect(0).GetI4());
        rs.MoveNext();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // Once at EOF, both moving on and reading raise DB_E_NOCURRENTRECORD.
    EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), DB_E_NOCURRENTRECORD);
    EXPECT_EQ(ErrorOf([&] { rs.GetCollect(0); }), DB_E_NOCURRENTRECORD);
    rs.MoveLast();
    EXPECT_EQ(rs.GetCollect(0).GetI4(), 3);
    // From row 3, three steps back go to 2, to 1, and then before the first row.
    rs.MovePrevious();
    rs.MovePrevious();
    rs.MovePrevious();
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_EQ(ErrorOf([&] { rs.MovePrevious(); }), DB_E_NOCURRENTRECORD);
    // At BOF a bad ordinal still gives DB_E_ITEMNOTFOUND, not DB_E_NOCURRENTRECORD: the field is
    // checked before the current record. With one column, both 1 and -1 are out of range.
    EXPECT_EQ(ErrorOf([&] { rs.GetCollect(1); }), DB_E_ITEMNOTFOUND);
    EXPECT_EQ(ErrorOf([&] { rs.GetCollect(-1); }), DB_E_ITEMNOTFOUND);
    EXPECT_EQ(ErrorOf([&] { rs.GetCollect(u"b"); }), DB_E_ITEMNOTFOUND);

    CDbRecordset none;
    // An empty result is both BOF and EOF, yet still reports its one field.
    none.Open(u"SELECT a FROM t WHERE a > 10", db.connection);
    EXPECT_TRUE(none.IsBOF());
    EXPECT_TRUE(none.IsEOF());
    EXPECT_EQ(none.RecordCount(), 0);
    EXPECT_EQ(none.FieldCount(), 1);
    none.Close();
    EXPECT_FALSE(none.IsOpen());
    // After Close, even IsEOF raises DB_E_CLOSED.
    EXPECT_EQ(ErrorOf([&] { none.IsEOF(); }), DB_E_CLOSED);
}

TEST(DbSqlite, UpdateWritesTheChangedColumnsByKeyAndAddNewInserts)
{
    SqliteFile db("CREATE TABLE t_Packages (f_IdPackage INTEGER CONSTRAINT x PRIMARY KEY, f_DateLastGeneration DATETIME, "
                  "f_Version INTEGER, f_IdString INTEGER);"
                  "INSERT INTO t_Packages VALUES (1, NULL, 7, 10); INSERT INTO t_Packages VALUES (2, NULL, 7, 20);");
    CDbRecordset rs;
    rs.Open(u"SELECT * FROM t_Packages", db.connection);
    // Find takes the criterion, a start offset of 0 and a direction. It returns true and moves to
    // the first match.
    ASSERT_TRUE(rs.Find(u"f_IdPackage = 2", 0, DB_SEARCH_FORWARD));
    // Reads 7 and puts back 8.
    rs.PutCollect(u"f_Version", CDbVariant::I4(rs.GetCollect(u"f_Version").GetI4() + 1));
    // PutCollect also matches column names regardless of case.
    rs.PutCollect(u"F_DATELASTGENERATION", DateOf(2024, 3, 1, 9, 0, 0));
    rs.Update();
    rs.AddNew();
    // Only columns 0 and 2 are given: the unset columns of the new row are written as NULL, giving
    // 3|NULL|1|NULL.
    rs.PutCollect(0, CDbVariant::I4(3));
    rs.PutCollect(2, CDbVariant::I4(1));
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(db.Oracle("SELECT quote(f_IdPackage), quote(f_DateLastGeneration), f_Version, quote(f_IdString) "
                        "FROM t_Packages ORDER BY 1;"),
              "1|NULL|7|10\n2|'2024-03-01 09:00:00'|8|20\n3|NULL|1|NULL\n");
    // An update with nothing changed writes nothing; CancelUpdate drops the change.
    rs.MoveFirst();
    // Update with no pending change, on row 1.
    rs.Update();
    rs.PutCollect(u"f_Version", CDbVariant::I4(99));
    rs.CancelUpdate();
    // CancelUpdate dropped the pending 99, so row 1 reads its stored 7 again.
    EXPECT_EQ(rs.GetCollect(u"f_Version").GetI4(), 7);
    rs.AddNew();
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 3);
    // The count of 3 and the sum 7+8+1 = 16 prove that nothing since the first two Updates reached
    // the file.
    EXPECT_EQ(db.Oracle("SELECT count(*), sum(f_Version) FROM t_Packages;"), "3|16\n");
}

TEST(DbSqlite, UpdateWithoutAKeyNeedsTheRowToBeUnique)
{
    // The table has no key. The first row (1,'x') has an exact twin, so it cannot be told apart.
    // The last row (2,NULL) is unique even though it holds a NULL.
    SqliteFile db("CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'x'); INSERT INTO t VALUES (1, 'x');"
                  "INSERT INTO t VALUES (2, NULL);");
    CDbRecordset rs;
    rs.Open(u"SELECT * FROM t ORDER BY a", db.connection);
    rs.PutCollect(u"b", CDbVariant::Text(u"y"));
    // The file's bytes are captured so the comparison below proves that the refused Update wrote
    // nothing.
    const auto before = db.folder.Snapshot();
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), DB_E_FAIL);
    EXPECT_EQ(db.folder.Snapshot(), before);
    // Clears the pending change before moving to the unique row.
    rs.CancelUpdate();
    rs.MoveLast();
    rs.PutCollect(u"b", CDbVariant::Text(u"z"));
    rs.Update();
    EXPECT_EQ(db.Oracle("SELECT a, quote(b) FROM t ORDER BY a, b;"), "1|'x'\n1|'x'\n2|'z'\n");
}

TEST(DbSqlite, AQueryOfMoreThanOneTableIsNotWritten)
{
    SqliteFile db("CREATE TABLE a (k INTEGER PRIMARY KEY, v INTEGER); CREATE TABLE b (k INTEGER PRIMARY KEY);"
                  "INSERT INTO a VALUES (1, 1); INSERT INTO b VALUES (1);");
    // A comma join, a JOIN, a select with no table, and a single table under an alias are each
    // refused on Update.
    for (const char16_t* query : {u"SELECT a.v FROM a, b WHERE a.k = b.k", u"SELECT v FROM a JOIN b ON a.k = b.k",
                                  u"SELECT 1 AS v", u"SELECT v FROM a x"}) {
        SCOPED_TRACE(dbtest::Utf8(query));
        CDbRecordset rs;
        rs.Open(query, db.connection);
        // The change is accepted into the recordset. The refusal only comes at Update.
        rs.PutCollect(0, CDbVariant::I4(5));
        EXPECT_EQ(ErrorOf([&] { rs.Update(); }), DB_E_FAIL);
    }
    EXPECT_EQ(db.Oracle("SELECT v FROM a;"), "1\n");
}

TEST(DbSqlite, TransactionsCommitAndRollBack)
{
    SqliteFile db("CREATE TABLE t (a INTEGER);");
    db.connection.BeginTrans();
    db.connection.Execute(u"INSERT INTO t VALUES (1)");
    db.connection.RollbackTrans();
    db.connection.BeginTrans();
    db.connection.Execute(u"INSERT INTO t VALUES (2)");
    // Nested transactions are refused, and so is a commit with no transaction open.
    EXPECT_EQ(ErrorOf([&] { db.connection.BeginTrans(); }), DB_E_FAIL);
    db.connection.CommitTrans();
    EXPECT_EQ(ErrorOf([&] { db.connection.CommitTrans(); }), DB_E_FAIL);
    db.connection.BeginTrans();
    db.connection.Execute(u"INSERT INTO t VALUES (3)");
    db.connection.Close();  // rolls back
    // Row 1 was rolled back, row 3 was dropped by Close, and only 2 remains.
    EXPECT_EQ(db.Oracle("SELECT group_concat(a) FROM t;"), "2\n");
}

TEST(DbSqlite, SchemaTablesListsUserAndSystemTables)
{
    // AUTOINCREMENT makes SQLite add its own sqlite_sequence table, which must be listed as a
    // system table.
    SqliteFile db("CREATE TABLE t_Packages (a INTEGER PRIMARY KEY AUTOINCREMENT); CREATE TABLE Other (b TEXT);");
    auto rs = db.connection.OpenSchemaTables();
    std::set<std::string> user, system;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        // Rows whose TABLE_TYPE is "TABLE" count as user tables; any other type counts as system.
        const std::string name = dbtest::Utf8(rs->GetCollect(u"TABLE_NAME").GetText());
        const std::u16string type = rs->GetCollect(u"TABLE_TYPE").GetText();
        (type == u"TABLE" ? user : system).insert(name);
    }
    EXPECT_EQ(user, (std::set<std::string>{"Other", "t_Packages"}));
    EXPECT_EQ(system, (std::set<std::string>{"sqlite_sequence"}));
}

// The driver's failures as their results, with the driver as source.
TEST(DbSqlite, DriverFailuresCarryTheirCodes)
{
    struct Case {
        const char16_t* statement;
        HRESULT error;
    };
    // Worked mapping: a misspelled keyword, an unknown table and an unknown column all give
    // DB_E_SYNTAX. A duplicate key and a NULL into a NOT NULL column give DB_E_INTEGRITY. A NULL
    // key into an INTEGER PRIMARY KEY is given a new key by SQLite, so it succeeds.
    const Case cases[] = {
        {u"SELEC 1", DB_E_SYNTAX},
        {u"INSERT INTO nosuch VALUES (1)", DB_E_SYNTAX},
        {u"INSERT INTO t (nosuch) VALUES (1)", DB_E_SYNTAX},
        {u"INSERT INTO t VALUES (1, 'again')", DB_E_INTEGRITY},
        {u"INSERT INTO t VALUES (NULL, 'x')", S_OK},
        {u"INSERT INTO t VALUES (2, NULL)", DB_E_INTEGRITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dbtest::Utf8(c.statement));
        // A fresh file per case, so the successful insert cannot turn a later case's duplicate
        // into something else.
        SqliteFile db("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL); INSERT INTO t VALUES (1, 'one');");
        const auto before = db.folder.Snapshot();
        // ErrorOf fills this with the raised error, so its source and description can be checked.
        CDbError error(S_OK);
        EXPECT_EQ(ErrorOf([&] { db.connection.Execute(c.statement); }, &error), c.error);
        if (c.error == S_OK) continue;
        EXPECT_EQ(error.Source(), u"sqlite3odbc.so");
        EXPECT_FALSE(error.Description().empty());
        // A statement refused by the driver leaves the file's bytes as they were.
        EXPECT_EQ(db.folder.Snapshot(), before);
    }
}

TEST(DbSqlite, AReadOnlyConnectionWritesNothing)
{
    SqliteFile db("CREATE TABLE t (k INTEGER PRIMARY KEY, v INTEGER); INSERT INTO t VALUES (1, 1);", DB_MODE_READ);
    EXPECT_TRUE(db.connection.IsReadOnly());
    const auto before = db.folder.Snapshot();
    // The layer refuses writes from Execute, from a recordset's Open, and from Update after both
    // an edit and an AddNew.
    EXPECT_EQ(ErrorOf([&] { db.connection.Execute(u"UPDATE t SET v = 2"); }), DB_E_READONLY);
    EXPECT_EQ(ErrorOf([&] { db.connection.Execute(u"CREATE TABLE u (a INTEGER)"); }), DB_E_READONLY);
    CDbRecordset rs;
    EXPECT_EQ(ErrorOf([&] { rs.Open(u"DELETE FROM t", db.connection); }), DB_E_READONLY);
    rs.Open(u"SELECT * FROM t", db.connection);
    rs.PutCollect(u"v", CDbVariant::I4(5));
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), DB_E_READONLY);
    rs.CancelUpdate();
    rs.AddNew();
    rs.PutCollect(u"k", CDbVariant::I4(5));
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), DB_E_READONLY);
    rs.CancelUpdate();
    // The driver refuses too, whatever the layer lets through.
    EXPECT_EQ(ErrorOf([&] { db.connection.Execute(u"SELECT 1 INTO x"); }), DB_E_READONLY);
    rs.Close();
    db.connection.Close();
    // Closing a read-only connection leaves every byte in the folder unchanged.
    EXPECT_EQ(db.folder.Snapshot(), before);
}

// Dates are the local wall time, whatever the time zone.
TEST(DbSqlite, DatesAreWrittenAsLocalTime)
{
    const char* zones[] = {"UTC", "America/New_York", "Asia/Kolkata"};
    for (const char* zone : zones) {
        SCOPED_TRACE(zone);
        // Setting TZ and calling tzset make this process's local-time conversions use the zone.
        setenv("TZ", zone, 1);
        tzset();
        SqliteFile db("CREATE TABLE t (d DATETIME);");
        // In every zone the value is written and read back as the same wall-clock text, with no
        // shift.
        db.connection.Execute(u"INSERT INTO t VALUES (?)", {DateOf(2024, 3, 31, 2, 30, 0)});
        EXPECT_EQ(db.Oracle("SELECT d FROM t;"), "2024-03-31 02:30:00\n");
        CDbRecordset rs;
        rs.Open(u"SELECT d FROM t", db.connection);
        EXPECT_EQ(Show(rs.GetCollect(0)), "DATE:2024-03-31 02:30:00");
    }
    // Restores UTC so later tests do not run in the last zone tried.
    setenv("TZ", "UTC", 1);
    tzset();
}

// CreateDatabase: a new empty SQLite file that the layer opens, made only
// where no file is; its scratch (in VELMORA_TEMP) goes, and a refusal
// leaves the folder as it was.
TEST(DbSqlite, CreateDatabaseMakesAnEmptyFileOnlyWhereNoneIs)
{
    struct Case {
        const char* name;
        const char* file;       // in the test folder
        const char* existing;   // bytes already there; null: none
        const char* connection; // the text; null: the file's own
        HRESULT error;
    };
    // Worked cases: an empty existing value means sqlite3 first makes a real database there.
    // Either a plain file or a database in place is refused. A folder name holding ';', '=' and a
    // quote must still work. A file name holding '}' is refused, and so is a connection text with
    // no DBQ.
    const Case cases[] = {
        {"a new file", "Content.mdb", nullptr, nullptr, S_OK},
        {"a folder with ';', '=' and a quote", "a;b=c/it's/Content.mdb", nullptr, nullptr, S_OK},
        {"an existing file is kept", "Content.mdb", "some bytes", nullptr, DB_E_FAIL},
        {"an existing database is kept", "Content.mdb", "", nullptr, DB_E_FAIL},
        {"a missing folder", "none/Content.mdb", nullptr, nullptr, DB_E_FAIL},
        {"no DBQ", "Content.mdb", nullptr, "DRIVER={PostgreSQL Unicode};Server=127.0.0.1", DB_E_FAIL},
        {"a '}' in the file", "a}b.mdb", nullptr, nullptr, DB_E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.MakeFolder("tmp");
        // Needed by the second case, whose file lies in this folder.
        folder.MakeFolder("a;b=c/it's");
        // Points the scratch variable at tmp so that any leftovers show up in the check at 487.
        setenv("VELMORA_TEMP", folder.Linux("tmp").c_str(), 1);
        const std::string path = folder.Linux(c.file);
        if (c.existing && *c.existing) folder.Put(c.file, c.existing);
        else if (c.existing) Sqlite3(folder, path, "CREATE TABLE t (a INTEGER);");
        const auto before = folder.Snapshot();
        // A null connection means the file's own connection text built from its Windows path.
        const std::string text = c.connection ? c.connection : FileConnection(folder.Win(c.file));
        EXPECT_EQ(ErrorOf([&] { CDbConnection::CreateDatabase(text.c_str()); }), c.error);
        // Unset right away, so later cases and tests do not inherit it.
        unsetenv("VELMORA_TEMP");
        // The scratch folder ends empty whether the call succeeded or failed.
        EXPECT_EQ(folder.List("tmp"), std::vector<std::string>{});
        if (c.error != S_OK) {
            EXPECT_EQ(folder.Snapshot(), before);
            continue;
        }
        // The file alone is new: no journal, no name of the writer.
        auto after = folder.Snapshot();
        ASSERT_EQ(after.count(c.file), 1u);
        // Removing the new file must leave the folder exactly as before.
        after.erase(c.file);
        EXPECT_EQ(after, before);
        // An intact database with no schema entries is an empty one.
        EXPECT_EQ(Sqlite3(folder, path, "PRAGMA integrity_check; SELECT count(*) FROM sqlite_master;"), "ok\n0\n");
        CDbConnection connection;
        // The same text that created the file must also open it.
        connection.Open(text.c_str(), "", "");
        EXPECT_EQ(connection.Engine(), DbEngine::SQLite);
        connection.Execute(u"CREATE TABLE t (a INTEGER)");
        connection.Execute(u"INSERT INTO t VALUES (?)", {CDbVariant::I4(7)});
        connection.Close();
        EXPECT_EQ(Sqlite3(folder, path, "SELECT a FROM t;"), "7\n");
    }
}

TEST(DbSqlite, ARepeatedStatementInATransactionWritesEveryRow)
{
    SqliteFile db;
    // The check is handed a way to run sql through sqlite3 on this file.
    dbtest::CheckRepeatedStatements(db.connection, [&](const std::string& sql) { return db.Oracle(sql); });
}

// Results of every size through the row store (blocks of 8, 16, ... 8192
// rows, then 8192 each), at the ends of its blocks: each row read back in
// order, a row added and dropped again, a row added and written.
TEST(DbSqlite, ResultsOfManyRowsAreReadAndGrowWhole)
{
    // Block ends: 8+16+...+4096 = 8184, adding 8192 gives 16376, and another 8192 gives 24568.
    // Each count ends a block and the count after it starts the next, with small ends at 8 and 24.
    const int counts[] = {1, 8, 9, 24, 25, 8184, 8185, 16376, 16377, 24568, 24569};
    for (const int n : counts) {
        SCOPED_TRACE(n);
        // The recursive query inserts keys 1 to n, each with text 'v' followed by its key.
        SqliteFile db("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT); WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL "
                      "SELECT i + 1 FROM s WHERE i < " + std::to_string(n) + ") INSERT INTO t SELECT i, 'v' || i FROM s;");
        CDbRecordset rs;
        rs.Open(u"SELECT * FROM t ORDER BY k", db.connection);
        EXPECT_EQ(rs.RecordCount(), n);
        int expected = 1;
        for (; !rs.IsEOF(); rs.MoveNext(), ++expected) {
            ASSERT_EQ(rs.GetCollect(0).GetI4(), expected);
            ASSERT_EQ(rs.Value(1).GetText(), U("v" + std::to_string(expected)));
        }
        EXPECT_EQ(expected, n + 1);
        // At a block end the pending row may start a new block. Cancelling must drop it, so the
        // count returns to n.
        rs.AddNew();
        rs.PutCollect(0, CDbVariant::I4(-1));
        rs.CancelUpdate();
        EXPECT_EQ(rs.RecordCount(), n);
        rs.MoveLast();
        EXPECT_EQ(rs.GetCollect(0).GetI4(), n);
        rs.AddNew();
        rs.PutCollect(0, CDbVariant::I4(n + 1));
        rs.PutCollect(1, CDbVariant::Text(u"new"));
        rs.Update();
        EXPECT_EQ(rs.RecordCount(), n + 1);
        // After the row store grew, the first row is still intact.
        rs.MoveFirst();
        EXPECT_EQ(rs.GetCollect(1).GetText(), u"v1");
        // Closed before sqlite3 reads the result.
        rs.Close();
        EXPECT_EQ(db.Oracle("SELECT count(*), max(k), (SELECT v FROM t ORDER BY k DESC LIMIT 1) FROM t;"),
                  std::to_string(n + 1) + "|" + std::to_string(n + 1) + "|new\n");
    }
    // Rows without columns are counted all the same.
    CDbRecordset none;
    // No field names and two rows with no values.
    none.OpenRows({}, {{}, {}});
    EXPECT_EQ(none.RecordCount(), 2);
    none.AddNew();
    EXPECT_EQ(none.RecordCount(), 3);
    // With no columns there is no ordinal 0.
    EXPECT_EQ(ErrorOf([&] { none.PutCollect(0, CDbVariant::I4(1)); }), DB_E_ITEMNOTFOUND);
    none.CancelUpdate();
    EXPECT_EQ(none.RecordCount(), 2);
}

// 8 connections, each taking 100 numbers by update-then-read in a
// transaction, get 800 different numbers.
TEST(DbSqlite, ConcurrentWritersWaitForEachOther)
{
    // One counter row starting at 0, shared by every thread.
    SqliteFile db("CREATE TABLE t_Identifiers (f_IdTable INTEGER CONSTRAINT x PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT(128));"
                  "INSERT INTO t_Identifiers VALUES (1, 0, '');");
    const std::string text = FileConnection(db.folder.Win("Content.mdb"));
    // Each thread appends only to its own vector, so no lock is needed on these lists.
    std::vector<std::vector<int>> taken(8);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is copied into each thread, while the shared state is captured by reference.
        threads.emplace_back([&, t] {
            try {
                CDbConnection connection;
                connection.Open(text.c_str(), "", "");
                for (int i = 0; i < 100; ++i) {
                    // The update and the read share one transaction, so each thread reads its own
                    // increment before committing.
                    connection.BeginTrans();
                    connection.Execute(u"UPDATE t_Identifiers SET f_NextId = f_NextId + 1 WHERE f_IdTable = ?",
                                       {CDbVariant::I4(1)});
                    CDbRecordset rs;
                    rs.Open(u"SELECT f_NextId FROM t_Identifiers WHERE f_IdTable = 1", connection);
                    taken[static_cast<std::size_t>(t)].push_back(rs.GetCollect(0).GetI4());
                    rs.Close();
                    connection.CommitTrans();
                }
            } catch (const CDbError& e) {
                ++failures;
                ADD_FAILURE() << e.what();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    std::set<int> all;
    for (const auto& list : taken) all.insert(list.begin(), list.end());
    // 800 distinct numbers and a final value of 800 mean no two transactions saw the same count.
    EXPECT_EQ(all.size(), 800u);
    EXPECT_EQ(db.Oracle("SELECT f_NextId FROM t_Identifiers;"), "800\n");
}

}  // namespace

// A missing database file is made, as an empty SQLite database, only when
// the connection is told to and may write; anything else creates nothing.
TEST(DbSqlite, MakesAMissingFileOnlyWhenAsked)
{
    struct Case {
        const char* name;
        const char* existing;  // the file's content before; null: none
        bool folder;           // its folder exists
        bool create;
        long mode;
        bool opens;
    };
    // Only two cases open: a missing file with both create and write allowed, and an existing
    // database, which is used without change. A read-only mode, a missing folder, or a file that
    // is not a database make nothing.
    const Case cases[] = {
        {"missing, not asked", nullptr, true, false, DB_MODE_READWRITE, false},
        {"missing, asked: made", nullptr, true, true, DB_MODE_READWRITE, true},
        {"missing, asked, read only", nullptr, true, true, DB_MODE_READ, false},
        {"missing folder", nullptr, false, true, DB_MODE_READWRITE, false},
        {"a database: used as it is", "CREATE TABLE kept (a INTEGER); INSERT INTO kept VALUES (7);", true, true,
         DB_MODE_READWRITE, true},
        {"another file: refused", "", true, true, DB_MODE_READWRITE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        // The subfolder is never created, so the missing-folder case cannot make its file.
        const std::string rel = c.folder ? "Content.mdb" : "missing/Content.mdb";
        if (c.existing && *c.existing) Sqlite3(folder, folder.Linux(rel), c.existing);
        else if (c.existing) folder.Put(rel, "not a database");
        const auto before = folder.Snapshot();
        CDbConnection connection;
        connection.SetMode(c.mode);
        // Set before Open, together with the mode, as both decide what Open may create.
        connection.SetCreateMissing(c.create);
        CDbError error(S_OK);
        const HRESULT hr = ErrorOf([&] { connection.Open(FileConnection(folder.Win(rel)).c_str(), "", ""); }, &error);
        if (!c.opens) {
            // A refusal gives DB_E_FAIL with a description and leaves the folder untouched.
            EXPECT_EQ(hr, DB_E_FAIL);
            EXPECT_FALSE(error.Description().empty());
            EXPECT_EQ(folder.Snapshot(), before);
            continue;
        }
        ASSERT_EQ(hr, S_OK) << dbtest::Utf8(error.Description());
        EXPECT_EQ(connection.Engine(), DbEngine::SQLite);
        connection.Execute(u"CREATE TABLE t (a INTEGER)");
        connection.Execute(u"INSERT INTO t VALUES (?)", {CDbVariant::I4(5)});
        connection.Close();
        // Sixteen bytes, including the terminating NUL, are compared with the SQLite file header.
        EXPECT_EQ(folder.Get(rel).substr(0, 16), std::string("SQLite format 3", 16));
        EXPECT_EQ(Sqlite3(folder, folder.Linux(rel), "SELECT a FROM t;"), "5\n");
        // Only the existing-database case that opens has a non-null value here, so its table must
        // still hold 7.
        if (c.existing) {
            EXPECT_EQ(Sqlite3(folder, folder.Linux(rel), "SELECT a FROM kept;"), "7\n");
        }
        // Nothing but the database: no temporary file beside it.
        EXPECT_EQ(folder.List(), std::vector<std::string>{"Content.mdb"});
    }
}
