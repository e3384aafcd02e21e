// Connection texts: split into attributes, the file they name checked, and
// nothing made when they are refused.
#include <gtest/gtest.h>

#include "DbTestSupport.h"

namespace {

// Each case feeds a text to ParseConnectionText and gets either an ordered list of name/value
// pairs or a refusal with DB_E_FAIL, which dbtest::ErrorOf returns as the call's result.
TEST(DbConnectionText, SplitsAttributesAndRefusesBraces)
{
    // When ok is false the text must be refused, and attributes is left empty and unused.
    struct Case {
        const char* text;
        bool ok;
        std::vector<std::pair<std::string, std::string>> attributes;
    };
    const Case cases[] = {
        {"DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\Course\\Content.mdb", true,
         {{"DRIVER", "Microsoft Access Driver (*.mdb)"}, {"DBQ", "C:\\Course\\Content.mdb"}}},
        {"DBQ={C:\\a;b=c\\Content.mdb}", true, {{"DBQ", "C:\\a;b=c\\Content.mdb"}}},
        {"DBQ={C:\\it's\\Content.mdb} ; x=1;", true, {{"DBQ", "C:\\it's\\Content.mdb"}, {"x", "1"}}},
        {" Server = 127.0.0.1;;Port=5432", true, {{"Server", " 127.0.0.1"}, {"Port", "5432"}}},
        {"DBQ=", true, {{"DBQ", ""}}},
        {"DBQ={}", true, {{"DBQ", ""}}},
        {"", true, {}},
        {";;", true, {}},
        {"DBQ={C:\\a}b\\Content.mdb}", false, {}},
        {"DBQ=C:\\a}b\\Content.mdb", false, {}},
        {"DBQ={C:\\a\\Content.mdb", false, {}},
        {"DRIVER", false, {}},
        {"=x", false, {}},
        {"DRIVER;DBQ=x", false, {}},
        {"DR{IVER=x", false, {}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the text to every failure message, so a failing row of the table can
        // be found.
        SCOPED_TRACE(c.text);
        std::vector<DbAttribute> got;
        const HRESULT hr = dbtest::ErrorOf([&] { got = ParseConnectionText(c.text); });
        if (!c.ok) {
            EXPECT_EQ(hr, DB_E_FAIL);
            continue;
        }
        // ASSERT rather than EXPECT: a size mismatch would make the loop below index past the end
        // of the shorter vector.
        ASSERT_EQ(hr, S_OK);
        ASSERT_EQ(got.size(), c.attributes.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.attributes[i].first);
            EXPECT_EQ(got[i].value, c.attributes[i].second);
        }
    }
    // A null pointer is refused with the same DB_E_FAIL as a malformed text.
    EXPECT_EQ(dbtest::ErrorOf([] { ParseConnectionText(nullptr); }), DB_E_FAIL);
}

// Folders whose names the connection text would otherwise break open.
TEST(DbConnectionText, FoldersWithSeparatorsAndQuotesOpen)
{
    // The folder's name on disk (UTF-8) and in the system's code page.
    const std::pair<const char*, const char*> names[] = {
        {"a;b=c", "a;b=c"}, {"it's", "it's"}, {"x {y", "x {y"}, {"caf\xC3\xA9 100%", "caf\xE9 100%"}, {"DBQ=z;Timeout=1", "DBQ=z;Timeout=1"},
    };
    // The first name is the one made on disk and used with sqlite3. The second is the one written
    // into the connection text. The two differ only for the accented name.
    for (const auto& [folderName, ansiName] : names) {
        SCOPED_TRACE(folderName);
        // A fresh folder for each case, so the listing at the end sees only this case's files.
        TestFolder folder;
        folder.MakeFolder(folderName);
        const std::string rel = std::string(folderName) + "/Content.mdb";
        // The database is made through the Linux path, while the layer is given the Windows path,
        // so a read only works if the layer reaches the same file.
        dbtest::Sqlite3(folder, folder.Linux(rel), "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (5);");
        CDbConnection connection;
        // The names hold ';', '=', '{' and a quote, and one reads like attributes itself; reaching
        // the right file shows none of them split the text.
        connection.Open(dbtest::FileConnection(folder.Win(std::string(ansiName) + "\\Content.mdb")).c_str(), "", "");
        CDbRecordset rs;
        rs.Open(u"SELECT a FROM t", connection);
        // Show gives the value as its type tag and text, so "I4:5" is the integer row written by
        // sqlite3.
        EXPECT_EQ(dbtest::Show(rs.GetCollect(0)), "I4:5");
        // The insert proves the file was opened for writing, not only for reading.
        connection.Execute(u"INSERT INTO t VALUES (6)");
        rs.Close();
        connection.Close();
        // Read back with sqlite3 after Close, so both rows must be in the file itself.
        EXPECT_EQ(dbtest::Sqlite3(folder, folder.Linux(rel), "SELECT group_concat(a) FROM t;"), "5,6\n");
        // Opening and writing left no other file beside the database.
        EXPECT_EQ(folder.List(folderName), std::vector<std::string>{"Content.mdb"});
    }
}

// Refused texts and files: the error, and nothing made or changed.
TEST(DbConnectionText, RefusedFilesAreLeftAsTheyWere)
{
    // The connection text holds "%s" where the file's path goes; when exists is false, no file is
    // put there.
    struct Case {
        const char* name;
        bool exists;
        std::string content;
        const char* connection;  // %s: the file's Windows path
    };
    // Built with an explicit length because the bytes include NULs, which the const char*
    // constructor would stop at.
    const std::string jetHead("\x00\x01\x00\x00Standard Jet DB\x00\x00", 21);
    // The padded cases make files of exactly 2048 * 2 = 4096 and 2048 * 3 + 100 = 6244 bytes. The
    // last three texts are refused whether or not any file is there: a brace after the braced
    // path, no file and no server, and a brace in a server value.
    const Case cases[] = {
        {"missing file", false, "", "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=%s"},
        {"missing file in braces", false, "", "DBQ={%s}"},
        {"junk", true, "this is no database at all", "DBQ={%s}"},
        {"empty file", true, "", "DBQ={%s}"},
        {"SQLite signature cut", true, "SQLite format", "DBQ={%s}"},
        {"Access head alone", true, jetHead, "DBQ={%s}"},
        {"cut Access file", true, jetHead + std::string(2048 * 2 - jetHead.size(), '\0'), "DBQ={%s}"},
        {"Access file of part pages", true, jetHead + std::string(2048 * 3 + 100 - jetHead.size(), '\0'), "DBQ={%s}"},
        {"a brace in the path", false, "", "DBQ={%s}b}"},
        {"no file and no server", false, "", "DRIVER={Microsoft Access Driver (*.mdb)}"},
        {"a server value with a brace", false, "", "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Database=a{b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.MakeFolder("course");
        if (c.exists) folder.Put("course/Content.mdb", c.content);
        std::string text = c.connection;
        const std::size_t at = text.find("%s");
        // Only the first "%s" is replaced; no case holds more than one.
        if (at != std::string::npos) text.replace(at, 2, folder.Win("course\\Content.mdb").str());
        // The snapshot is taken after setup, so any file the failed Open makes, removes or changes
        // shows as a difference at the end.
        const auto before = folder.Snapshot();
        CDbConnection connection;
        CDbError error(S_OK);
        EXPECT_EQ(dbtest::ErrorOf([&] { connection.Open(text.c_str(), "", ""); }, &error), DB_E_FAIL);
        // A refusal must say why: the description thrown with DB_E_FAIL is not empty.
        EXPECT_FALSE(error.Description().empty());
        // A failed Open leaves the connection closed, not half open.
        EXPECT_EQ(connection.State(), DB_STATE_CLOSED);
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

// The driver folder is a setting; a missing driver is refused.
TEST(DbConnectionText, DriversComeFromTheirFolder)
{
    TestFolder folder;
    dbtest::Sqlite3(folder, folder.Linux("Content.mdb"), "CREATE TABLE t (a INTEGER);");
    const std::string text = dbtest::FileConnection(folder.Win("Content.mdb"));
    folder.MakeFolder("drivers");
    // VELMORA_ODBC_DRIVERS names the folder the layer takes drivers from. It points at an empty
    // folder here, so the first Open finds no driver. The last argument 1 overwrites any value
    // already set.
    setenv("VELMORA_ODBC_DRIVERS", folder.Linux("drivers").c_str(), 1);
    CDbConnection connection;
    CDbError error(S_OK);
    EXPECT_EQ(dbtest::ErrorOf([&] { connection.Open(text.c_str(), "", ""); }, &error), DB_E_FAIL);
    // The refusal names the folder searched, which tells a missing driver apart from a bad file.
    EXPECT_NE(dbtest::Utf8(error.Description()).find(folder.Linux("drivers")), std::string::npos);
    // The same driver, from a folder of our choosing.
    const std::string installed = "/usr/lib/" + std::string(CMAKE_LIBRARY_ARCHITECTURE_TEXT) + "/odbc/libsqlite3odbc.so";
    // The system's installed SQLite driver is linked into the folder under its own name, so the
    // second Open can only succeed by loading the driver from the folder that was set.
    std::filesystem::create_symlink(installed, folder.Linux("drivers/libsqlite3odbc.so"));
    connection.Open(text.c_str(), "", "");
    EXPECT_EQ(connection.Engine(), DbEngine::SQLite);
    connection.Close();
    // Cleared so later tests in the same process are not bound to this folder.
    unsetenv("VELMORA_ODBC_DRIVERS");
}

// A server that is not there: the driver's failure, at once.
TEST(DbConnectionText, AnAbsentServerFails)
{
    CDbConnection connection;
    CDbError error(S_OK);
    // Port 1 on the loopback address, where nothing is expected to listen, so the driver's connect
    // fails without a wait.
    EXPECT_EQ(dbtest::ErrorOf([&] { connection.Open("DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=postgres", "", ""); },
                              &error),
              DB_E_FAIL);
    // Source names the driver library that reported the failure.
    EXPECT_EQ(error.Source(), u"psqlodbcw.so");
    EXPECT_FALSE(error.Description().empty());
    EXPECT_EQ(connection.State(), DB_STATE_CLOSED);
    // After a failed Open, each later call is refused with DB_E_CLOSED instead of reaching the
    // driver.
    EXPECT_EQ(dbtest::ErrorOf([&] { connection.Execute(u"SELECT 1"); }), DB_E_CLOSED);
    EXPECT_EQ(dbtest::ErrorOf([&] { connection.BeginTrans(); }), DB_E_CLOSED);
    EXPECT_EQ(dbtest::ErrorOf([&] { connection.OpenSchemaTables(); }), DB_E_CLOSED);
}

}  // namespace
