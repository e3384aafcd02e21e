// The database layer on PostgreSQL: each test starts its own server with
// scripts/postgres-server and reads results with psql.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "DbTestSupport.h"

namespace {

std::string ServerScript()
{
    // Falls back to the current directory when VELMORA_SOURCE_DIR is unset. The path is
    // shell-quoted because it is pasted into command lines.
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    return dbtest::ShellQuoted(std::string(source ? source : ".") + "/scripts/postgres-server");
}

// A private server, started for one test and stopped after it.
struct PostgresServer {
    // The folder holds the server's data under "pg". As a member it is destroyed only after the
    // destructor body has stopped the server.
    TestFolder folder;
    // The first line the start script prints; empty means the server did not start.
    std::string port;
    bool started = false;

    PostgresServer()
    {
        // Run as root, the server is another user, who must reach the folder.
        std::filesystem::permissions(folder.Linux(), std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
                                     std::filesystem::perm_options::add);
        // The start script's output is kept whole; only its first line is read as the port.
        const std::string out = dbtest::RunProgram(folder, ServerScript() + " start " + dbtest::ShellQuoted(folder.Linux("pg")));
        port = out.substr(0, out.find('\n'));
        started = !port.empty();
    }
    ~PostgresServer()
    {
        // Stops only a server that started. The result is ignored, since a destructor has no way
        // to report it.
        if (started) (void)std::system((ServerScript() + " stop " + dbtest::ShellQuoted(folder.Linux("pg"))).c_str());
    }
    std::string Text() const
    {
        // Connects to the loopback address on the port this server printed.
        return "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=" + port + ";Database=postgres";
    }
    std::string Psql(const std::string& sql) const
    {
        // The SQL goes to the script's query command. Results come back as psql text, one row per
        // line with fields joined by '|', as the checks below expect.
        return dbtest::RunProgram(folder, ServerScript() + " query " + dbtest::ShellQuoted(folder.Linux("pg")), sql);
    }
};

// The statements use TEXT(128), MEMO, DATETIME and the constraint name x on every table. The
// checks below show they land as character varying(128), text and timestamp, with each constraint
// renamed to x_ plus the table's name.
const char16_t* const kSchema[] = {
    u"CREATE TABLE t_Identifiers (f_IdTable INTEGER CONSTRAINT x PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT(128))",
    u"CREATE TABLE t_Packages (f_IdPackage INTEGER CONSTRAINT x PRIMARY KEY, f_DateLastGeneration DATETIME, f_Version "
    u"INTEGER, f_IdString INTEGER)",
    u"CREATE TABLE t_Translations (f_IdString INTEGER, f_IdLanguage INTEGER, CONSTRAINT x PRIMARY KEY (f_IdString, "
    u"f_IdLanguage), f_IdDataType INTEGER, f_String MEMO)",
    u"CREATE TABLE t_PackagesResources (f_IdPackage  INTEGER ,f_IdResource INTEGER ,f_IdItem     INTEGER , CONSTRAINT x "
    u"PRIMARY KEY (f_IdPackage, f_IdResource, f_IdItem))",
};

TEST(DbPostgres, TheSchemaValuesAndFailuresGoThroughTheLayer)
{
    PostgresServer server;
    // ASSERT ends the test when no port was printed, since nothing below could connect.
    ASSERT_TRUE(server.started) << "no PostgreSQL server";
    CDbConnection connection;
    connection.Open(server.Text().c_str(), "", "");
    EXPECT_EQ(connection.Engine(), DbEngine::PostgreSQL);
    EXPECT_EQ(connection.DriverName(), u"psqlodbcw.so");
    // Every statement goes through the layer; psql then reads what the server actually made.
    for (const char16_t* statement : kSchema) connection.Execute(statement);
    EXPECT_EQ(server.Psql("SELECT table_name || ':' || column_name || ':' || data_type || coalesce(':' || "
                          "character_maximum_length, '') FROM information_schema.columns WHERE table_schema = 'public' "
                          "ORDER BY table_name, ordinal_position;"),
              "t_identifiers:f_idtable:integer\nt_identifiers:f_nextid:integer\n"
              "t_identifiers:f_comment:character varying:128\n"
              "t_packages:f_idpackage:integer\nt_packages:f_datelastgeneration:timestamp without time zone\n"
              "t_packages:f_version:integer\nt_packages:f_idstring:integer\n"
              "t_packagesresources:f_idpackage:integer\nt_packagesresources:f_idresource:integer\n"
              "t_packagesresources:f_iditem:integer\n"
              "t_translations:f_idstring:integer\nt_translations:f_idlanguage:integer\n"
              "t_translations:f_iddatatype:integer\nt_translations:f_string:text\n");
    // The shared constraint name x is made unique per table by adding the table's lower-cased
    // name.
    EXPECT_EQ(server.Psql("SELECT conname FROM pg_constraint WHERE contype = 'p' AND connamespace = 'public'::regnamespace ORDER BY 1;"),
              "x_t_identifiers\nx_t_packages\nx_t_packagesresources\nx_t_translations\n");

    std::set<std::string> tables;
    auto schema = connection.OpenSchemaTables();
    // The server reports table names lower-cased, as it folds unquoted names, so the set is
    // compared in lower case.
    for (; !schema->IsEOF(); schema->MoveNext())
        if (schema->GetCollect(u"TABLE_TYPE").GetText() == u"TABLE")
            tables.insert(dbtest::Utf8(schema->GetCollect(u"TABLE_NAME").GetText()));
    EXPECT_EQ(tables, (std::set<std::string>{"t_identifiers", "t_packages", "t_packagesresources", "t_translations"}));

    // Values bound and read back, by psql and by the layer.
    struct Case {
        const char16_t* column;
        CDbVariant value;
        // nullptr marks the 20000-character text, which is checked by length only.
        const char* stored;  // psql's text of the value
    };
    // Bool true is stored as -1. An I2 is stored as a plain integer. Text keeps a leading zero,
    // multibyte characters, an emoji and a quote unchanged.
    const Case cases[] = {
        {u"f_IdDataType", CDbVariant::I4(42), "42"},
        {u"f_IdDataType", CDbVariant::I4(INT32_MIN), "-2147483648"},
        {u"f_IdDataType", CDbVariant::Bool(true), "-1"},
        {u"f_IdDataType", CDbVariant::I2(-5), "-5"},
        {u"f_IdDataType", CDbVariant::Null(), "<null>"},
        {u"f_String", CDbVariant::Text(u"007"), "007"},
        {u"f_String", CDbVariant::Text(dbtest::U("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 it's")), "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 it's"},
        {u"f_String", CDbVariant::Text(std::u16string(20000, u'x')), nullptr},
        {u"f_String", CDbVariant::Null(), "<null>"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(dbtest::Utf8(c.column) + " given " + dbtest::Show(c.value).substr(0, 40));
        ++id;
        connection.Execute((u"INSERT INTO t_Translations (f_IdString, f_IdLanguage, " + std::u16string(c.column) + u") VALUES (?, 1, ?)").c_str(),
                           {CDbVariant::I4(id), c.value});
        // coalesce turns NULL into "<null>" so it can be told apart from an empty text.
        const std::string out = server.Psql("SELECT coalesce(" + dbtest::Utf8(c.column) + "::text, '<null>') FROM t_Translations WHERE f_IdString = " +
                                            std::to_string(id) + ";");
        if (c.stored) EXPECT_EQ(out, std::string(c.stored) + "\n");
        else EXPECT_EQ(out.size(), 20001u);
        CDbRecordset rs;
        rs.Open(u"SELECT * FROM t_Translations WHERE f_IdString = ?", connection, {CDbVariant::I4(id)});
        ASSERT_FALSE(rs.IsEOF());
        const CDbVariant back = rs.GetCollect(c.column);
        // The integer column reads back as I4 whatever type was bound, so Bool and I2 are compared
        // by their Show text instead.
        if (c.value.Type() == DBVT_BOOL) EXPECT_EQ(dbtest::Show(back), "I4:-1");
        else if (c.value.Type() == DBVT_I2) EXPECT_EQ(dbtest::Show(back), "I4:-5");
        else EXPECT_EQ(back, c.value) << dbtest::Show(back).substr(0, 60);
    }

    // Dates as the local wall time.
    connection.Execute(u"INSERT INTO t_Packages VALUES (?, ?, ?, ?)",
                       {CDbVariant::I4(1), dbtest::DateOf(2024, 3, 31, 2, 30, 0), CDbVariant::I4(7), CDbVariant::I4(10)});
    // The date is stored as the same wall-clock time it was given, with no zone conversion.
    EXPECT_EQ(server.Psql("SELECT f_DateLastGeneration FROM t_Packages;"), "2024-03-31 02:30:00\n");

    // The driver's failures and their results.
    struct Failure {
        const char16_t* statement;
        HRESULT error;
    };
    // A misspelled keyword and an unknown column map to DB_E_SYNTAX. Reusing key 1 maps to
    // DB_E_INTEGRITY. A text in an integer column maps to plain DB_E_FAIL.
    const Failure failures[] = {
        {u"SELEC 1", DB_E_SYNTAX},
        {u"SELECT nosuch FROM t_Packages", DB_E_SYNTAX},
        {u"INSERT INTO t_Packages VALUES (1, NULL, 1, 1)", DB_E_INTEGRITY},
        {u"INSERT INTO t_Packages VALUES ('x', NULL, 1, 1)", DB_E_FAIL},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(dbtest::Utf8(f.statement));
        CDbError error(S_OK);
        EXPECT_EQ(dbtest::ErrorOf([&] { connection.Execute(f.statement); }, &error), f.error);
        EXPECT_EQ(error.Source(), u"psqlodbcw.so");
        EXPECT_FALSE(error.Description().empty());
    }
    // None of the failed statements added a row; only the one inserted above is there.
    EXPECT_EQ(server.Psql("SELECT count(*) FROM t_Packages;"), "1\n");
}

TEST(DbPostgres, ARepeatedStatementInATransactionWritesEveryRow)
{
    PostgresServer server;
    ASSERT_TRUE(server.started) << "no PostgreSQL server";
    CDbConnection connection;
    connection.Open(server.Text().c_str(), "", "");
    // psql is handed over as the way to read what the repeated statements stored on the server.
    dbtest::CheckRepeatedStatements(connection, [&](const std::string& sql) { return server.Psql(sql); });
}

TEST(DbPostgres, RecordsetsWriteByKeyInTransactions)
{
    PostgresServer server;
    ASSERT_TRUE(server.started) << "no PostgreSQL server";
    CDbConnection connection;
    connection.Open(server.Text().c_str(), "", "");
    for (const char16_t* statement : kSchema) connection.Execute(statement);
    connection.Execute(u"INSERT INTO t_Packages VALUES (1, NULL, 7, 10)");
    connection.Execute(u"INSERT INTO t_Packages VALUES (2, NULL, 7, 20)");

    CDbRecordset rs;
    rs.Open(u"SELECT * FROM t_Packages ORDER BY f_IdPackage", connection);
    // Update writes the changed columns back to the row found, chosen by its key.
    ASSERT_TRUE(rs.Find(u"f_IdPackage = 2", 0, DB_SEARCH_FORWARD));
    rs.PutCollect(u"f_Version", CDbVariant::I4(8));
    rs.PutCollect(u"f_DateLastGeneration", dbtest::DateOf(2024, 1, 2, 3, 4, 5));
    rs.Update();
    rs.AddNew();
    // Column names given to PutCollect ignore case; the columns left unset are stored as NULL,
    // which appears as "-" below.
    rs.PutCollect(u"F_IDPACKAGE", CDbVariant::I4(3));
    rs.Update();
    EXPECT_EQ(server.Psql("SELECT f_IdPackage, coalesce(f_DateLastGeneration::text, '-'), coalesce(f_Version::text, '-') "
                          "FROM t_Packages ORDER BY 1;"),
              "1|-|7\n2|2024-01-02 03:04:05|8\n3|-|-\n");

    // The rolled-back DELETE removes nothing; the committed one removes only row 3, leaving two
    // rows.
    connection.BeginTrans();
    connection.Execute(u"DELETE FROM t_Packages");
    connection.RollbackTrans();
    connection.BeginTrans();
    connection.Execute(u"DELETE FROM t_Packages WHERE f_IdPackage = 3");
    connection.CommitTrans();
    EXPECT_EQ(server.Psql("SELECT count(*) FROM t_Packages;"), "2\n");

    // Read only: the layer and the server refuse writes.
    CDbConnection reader;
    // The mode is set before Open, which takes the connection as read-only.
    reader.SetMode(DB_MODE_READ);
    reader.Open(server.Text().c_str(), "", "");
    EXPECT_TRUE(reader.IsReadOnly());
    // The layer itself refuses the write with DB_E_READONLY.
    EXPECT_EQ(dbtest::ErrorOf([&] { reader.Execute(u"DELETE FROM t_Packages"); }), DB_E_READONLY);
    CDbRecordset read;
    read.Open(u"SELECT * FROM t_Packages", reader);
    read.PutCollect(u"f_Version", CDbVariant::I4(0));
    // A recordset on the read-only connection takes the change but refuses it at Update.
    EXPECT_EQ(dbtest::ErrorOf([&] { read.Update(); }), DB_E_READONLY);
    // SELECT INTO makes a new table; only its failure is checked, not which error it gets.
    EXPECT_NE(dbtest::ErrorOf([&] { reader.Execute(u"SELECT 1 INTO t_new"); }), S_OK);
    // Nothing was written: still two rows, with f_Version 7 + 8 = 15.
    EXPECT_EQ(server.Psql("SELECT count(*), sum(f_Version) FROM t_Packages;"), "2|15\n");
}

// 8 connections taking 100 numbers each, update then read in a transaction.
TEST(DbPostgres, ConcurrentWritersGetDistinctNumbers)
{
    PostgresServer server;
    ASSERT_TRUE(server.started) << "no PostgreSQL server";
    {
        CDbConnection connection;
        connection.Open(server.Text().c_str(), "", "");
        connection.Execute(kSchema[0]);
        connection.Execute(u"INSERT INTO t_Identifiers VALUES (1, 0, '')");
    }
    const std::string text = server.Text();
    // One list per thread, each written only by its own thread, so no lock is needed while they
    // run.
    std::vector<std::vector<int>> taken(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value; by reference, every thread would read the loop variable as it
        // changes.
        threads.emplace_back([&, t] {
            try {
                CDbConnection connection;
                connection.Open(text.c_str(), "", "");
                for (int i = 0; i < 100; ++i) {
                    // The UPDATE locks the row until commit, so another connection cannot change
                    // f_NextId between this update and the read. The read then sees only this
                    // transaction's number.
                    connection.BeginTrans();
                    connection.Execute(u"UPDATE t_Identifiers SET f_NextId = f_NextId + 1 WHERE f_IdTable = ?",
                                       {CDbVariant::I4(1)});
                    CDbRecordset rs;
                    rs.Open(u"SELECT f_NextId FROM t_Identifiers WHERE f_IdTable = 1", connection);
                    taken[static_cast<std::size_t>(t)].push_back(rs.GetCollect(0).GetI4());
                    connection.CommitTrans();
                }
            } catch (const CDbError& e) {
                ADD_FAILURE() << e.what();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<int> all;
    for (const auto& list : taken) all.insert(list.begin(), list.end());
    // 8 threads times 100 numbers: 800 distinct values means no two transactions read the same
    // number.
    EXPECT_EQ(all.size(), 800u);
    // The counter ends at 800 = 8 * 100, so no increment was lost.
    EXPECT_EQ(server.Psql("SELECT f_NextId FROM t_Identifiers;"), "800\n");
}

}  // namespace
