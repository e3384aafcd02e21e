// The CREATE TABLE texts of the system as each engine takes them.
#include <gtest/gtest.h>

#include "DbTestSupport.h"

namespace {

// Each case gives one input text and the exact texts expected for SQLite and for PostgreSQL. The
// Access engine must return the input unchanged.
TEST(DbCreateRewrite, EachEngineGetsTheTextItTakes)
{
    struct Case {
        const char16_t* text;
        const char16_t* sqlite;
        const char16_t* postgres;
    };
    // Worked rewrites: MEMO becomes TEXT for both engines. DATETIME becomes TIMESTAMP and
    // TEXT(128) becomes VARCHAR(128) only for PostgreSQL, where each constraint name also gets "_"
    // plus the table name (x on t_Identifiers gives x_t_Identifiers). A quoted name keeps its
    // quotes (\"k\" on q gives \"k_q\"), and a table name with a blank makes the new name quoted
    // (\"k_a b\"). The texts after the comment saying other statements are left alone come back
    // unchanged for every engine.
    const Case cases[] = {
        {u"CREATE TABLE t_Identifiers (f_IdTable INTEGER CONSTRAINT x PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT(128))",
         u"CREATE TABLE t_Identifiers (f_IdTable INTEGER CONSTRAINT x PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT(128))",
         u"CREATE TABLE t_Identifiers (f_IdTable INTEGER CONSTRAINT x_t_Identifiers PRIMARY KEY, f_NextId INTEGER, "
         u"f_Comment VARCHAR(128))"},
        {u"CREATE TABLE t_Packages (f_IdPackage INTEGER CONSTRAINT x PRIMARY KEY, f_DateLastGeneration DATETIME, f_Version "
         u"INTEGER, f_IdString INTEGER)",
         u"CREATE TABLE t_Packages (f_IdPackage INTEGER CONSTRAINT x PRIMARY KEY, f_DateLastGeneration DATETIME, f_Version "
         u"INTEGER, f_IdString INTEGER)",
         u"CREATE TABLE t_Packages (f_IdPackage INTEGER CONSTRAINT x_t_Packages PRIMARY KEY, f_DateLastGeneration TIMESTAMP, "
         u"f_Version INTEGER, f_IdString INTEGER)"},
        // A column after the table constraint moves before it; MEMO is TEXT.
        {u"CREATE TABLE t_Translations (f_IdString INTEGER, f_IdLanguage INTEGER, CONSTRAINT x PRIMARY KEY (f_IdString, "
         u"f_IdLanguage), f_IdDataType INTEGER, f_String MEMO)",
         u"CREATE TABLE t_Translations (f_IdString INTEGER, f_IdLanguage INTEGER, f_IdDataType INTEGER, f_String TEXT, "
         u"CONSTRAINT x PRIMARY KEY (f_IdString, f_IdLanguage))",
         u"CREATE TABLE t_Translations (f_IdString INTEGER, f_IdLanguage INTEGER, f_IdDataType INTEGER, f_String TEXT, "
         u"CONSTRAINT x_t_Translations PRIMARY KEY (f_IdString, f_IdLanguage))"},
        // The blanks as written.
        {u"CREATE TABLE t_PackagesResources (f_IdPackage  INTEGER ,f_IdResource INTEGER ,f_IdItem     INTEGER , CONSTRAINT "
         u"x PRIMARY KEY (f_IdPackage, f_IdResource, f_IdItem))",
         u"CREATE TABLE t_PackagesResources (f_IdPackage  INTEGER ,f_IdResource INTEGER ,f_IdItem     INTEGER , CONSTRAINT "
         u"x PRIMARY KEY (f_IdPackage, f_IdResource, f_IdItem))",
         u"CREATE TABLE t_PackagesResources (f_IdPackage  INTEGER ,f_IdResource INTEGER ,f_IdItem     INTEGER , CONSTRAINT "
         u"x_t_PackagesResources PRIMARY KEY (f_IdPackage, f_IdResource, f_IdItem))"},
        // Words in quotes, and names that only look like types, stay.
        {u"create table \"My T\" (memo memo default 'MEMO', [datetime] datetime, Text text (5), c text)",
         u"create table \"My T\" (memo TEXT default 'MEMO', [datetime] datetime, Text text (5), c text)",
         u"create table \"My T\" (memo TEXT default 'MEMO', [datetime] TIMESTAMP, Text VARCHAR (5), c text)"},
        {u"CREATE TABLE q (a INTEGER, CONSTRAINT \"k\" UNIQUE (a))", u"CREATE TABLE q (a INTEGER, CONSTRAINT \"k\" UNIQUE (a))",
         u"CREATE TABLE q (a INTEGER, CONSTRAINT \"k_q\" UNIQUE (a))"},
        {u"CREATE TABLE \"a b\" (a INTEGER CONSTRAINT k PRIMARY KEY)", u"CREATE TABLE \"a b\" (a INTEGER CONSTRAINT k PRIMARY KEY)",
         u"CREATE TABLE \"a b\" (a INTEGER CONSTRAINT \"k_a b\" PRIMARY KEY)"},
        {u"CREATE TABLE IF NOT EXISTS s.t (a MEMO)", u"CREATE TABLE IF NOT EXISTS s.t (a TEXT)",
         u"CREATE TABLE IF NOT EXISTS s.t (a TEXT)"},
        // Other statements are left alone.
        {u"INSERT INTO t VALUES ('MEMO')", u"INSERT INTO t VALUES ('MEMO')", u"INSERT INTO t VALUES ('MEMO')"},
        {u"CREATE INDEX i ON t (a)", u"CREATE INDEX i ON t (a)", u"CREATE INDEX i ON t (a)"},
        {u"CREATE TABLE t AS SELECT 1", u"CREATE TABLE t AS SELECT 1", u"CREATE TABLE t AS SELECT 1"},
        {u"", u"", u""},
    };
    // Every case runs through all three engines, so one table covers the whole rewrite.
    for (const Case& c : cases) {
        // Labels any failure inside this iteration with the input text.
        SCOPED_TRACE(dbtest::Utf8(c.text));
        // Both sides are turned into UTF-8 so that a mismatch prints readably.
        EXPECT_EQ(dbtest::Utf8(RewriteCreateTable(c.text, DbEngine::SQLite)), dbtest::Utf8(c.sqlite));
        EXPECT_EQ(dbtest::Utf8(RewriteCreateTable(c.text, DbEngine::PostgreSQL)), dbtest::Utf8(c.postgres));
        // Compared directly as UTF-16 strings: for Access the output must be identical to the
        // input.
        EXPECT_EQ(RewriteCreateTable(c.text, DbEngine::Access), c.text);
    }
}

// An unclosed parenthesis, quote or bracket, a missing table name, or IF without NOT EXISTS must
// raise DB_E_SYNTAX for both engines rather than pass through.
TEST(DbCreateRewrite, UnbalancedTextsAreRefused)
{
    for (const char16_t* text : {u"CREATE TABLE t (a INTEGER", u"CREATE TABLE t (a TEXT DEFAULT 'x)", u"CREATE TABLE t (a (b)",
                                 u"CREATE TABLE [t (a INTEGER)", u"CREATE TABLE (a INTEGER)", u"CREATE TABLE IF t (a INTEGER)"}) {
        SCOPED_TRACE(dbtest::Utf8(text));
        // ErrorOf runs the lambda and yields the code of the error it raised. The rewritten text
        // itself is discarded.
        EXPECT_EQ(dbtest::ErrorOf([&] { RewriteCreateTable(text, DbEngine::SQLite); }), DB_E_SYNTAX);
        EXPECT_EQ(dbtest::ErrorOf([&] { RewriteCreateTable(text, DbEngine::PostgreSQL); }), DB_E_SYNTAX);
    }
}

// What the rewrite makes, SQLite takes: the columns in the system's order.
TEST(DbCreateRewrite, SqliteTakesTheRewrittenSchema)
{
    TestFolder folder;
    dbtest::Sqlite3(folder, folder.Linux("Content.mdb"), "PRAGMA user_version = 1;");
    CDbConnection connection;
    // The same file is named twice: the Linux path for sqlite3, the Windows path for the
    // connection text.
    connection.Open(dbtest::FileConnection(folder.Win("Content.mdb")).c_str(), "", "");
    // The blank-padded texts and the moved constraint from the rewrite cases, now executed through
    // the layer.
    connection.Execute(u"CREATE TABLE t_PackagesResources (f_IdPackage  INTEGER ,f_IdResource INTEGER ,f_IdItem     INTEGER , "
                       u"CONSTRAINT x PRIMARY KEY (f_IdPackage, f_IdResource, f_IdItem))");
    connection.Execute(u"CREATE TABLE t_Translations (f_IdString INTEGER, f_IdLanguage INTEGER, CONSTRAINT x PRIMARY KEY "
                       u"(f_IdString, f_IdLanguage), f_IdDataType INTEGER, f_String MEMO)");
    connection.Close();
    EXPECT_EQ(dbtest::Sqlite3(folder, folder.Linux("Content.mdb"),
                              "SELECT m.name || ':' || p.name || ':' || p.type || ':' || p.pk FROM sqlite_master m, "
                              "pragma_table_info(m.name) p WHERE m.type = 'table' ORDER BY m.name, p.cid;"),
              "t_PackagesResources:f_IdPackage:INTEGER:1\nt_PackagesResources:f_IdResource:INTEGER:2\n"
              "t_PackagesResources:f_IdItem:INTEGER:3\n"
              "t_Translations:f_IdString:INTEGER:1\nt_Translations:f_IdLanguage:INTEGER:2\n"
              "t_Translations:f_IdDataType:INTEGER:0\nt_Translations:f_String:TEXT:0\n");
}

}  // namespace
