// The package readers of Content.mdb through cgOpen_Database: the tables
// made through the layer with the schema's own CREATE texts, the rows put
// and read back by the sqlite3 program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <functional>
#include <string>
#include <vector>

#include "CPackageList.h"
#include "CPackageResourceList.h"
#include "CPackageTranslationList.h"
#include "CoursebaseState.h"
#include "DatabaseTestSupport.h"
#include "GatewayTestSupport.h"
#include "LanguageTable.h"
#include "PackageExports.h"

using namespace dbtest;

namespace {

// Declared ahead because PackageCourse keeps a pointer to it and calls it from its constructor.
class PackageServer;

// A course whose discipline 1 has a Content.mdb with the rows; opened with
// cgOpen_Database (or cgOpen without a database). With a server, the
// discipline's database is then connected to the server, whose tables are
// made anew with the rows.
struct PackageCourse {
    // rows are SQL statements; with withDatabase false the course is opened with cgOpen, so
    // discipline 1 has no database for the readers.
    explicit PackageCourse(const std::string& rows, bool withDatabase = true, PackageServer* server = nullptr);
    // The Linux form of the path, given to the sqlite3 program, while the layer is given the
    // Windows form.
    std::string File() const { return tree.folder.Linux("course/D001/Content.mdb"); }
    // The oracle's answer.
    std::string Query(const std::string& sql) const;

    gatewaytest::CourseTree tree;
    gatewaytest::CloseAtEnd close;
    // Null means the SQLite file answers Query; otherwise the server does.
    PackageServer* m_server;
    // False when opening or attaching failed; every case asserts it before reading.
    bool opened = false;
};

// The discipline's database (the state's lock held by the caller).
CContentDatabase* DatabaseOf(CCoursebaseState& state, DWORD id) REQUIRES(state.m_lock)
{
    // Null for an unknown discipline, so callers assert the pointer before use.
    CDiscipline* discipline = state.Find(id);
    return discipline ? discipline->m_pDatabase : nullptr;
}

std::string TimeText(const CTime& time)
{
    // A zero time prints as "0", so a NULL date is told from a real one; other times use the date
    // pattern, under the zone the cases fix.
    return time.GetTime() == 0 ? "0" : time.Format("%Y-%m-%d %H:%M:%S").c_str();
}

// The records, the first as it stands, the others in the order of their
// keys (the engine's order is checked apart).
std::string Packages(const CPackageList& list)
{
    std::vector<std::pair<DWORD, std::string>> records;
    for (DWORD i = 0; i < list.GetCount(); ++i) {
        const CPackage* p = list.GetAt(i);
        // Each record reads key:date|version|string id;, as 99:0|1|2; for the held record that has
        // no date.
        records.emplace_back(list.GetKeyAt(i), std::to_string(list.GetKeyAt(i)) + ":" +
                                                   TimeText(p->m_DateLastGeneration) + "|" +
                                                   std::to_string(p->m_Version) + "|" + std::to_string(p->m_IdString) +
                                                   ";");
    }
    // The first record stays in front, being the one the cases put there before the read; the rest
    // are stably sorted by key, so a record read twice keeps both copies side by side.
    if (records.size() > 1)
        std::stable_sort(records.begin() + 1, records.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    // A list marked sorted gets a prefix, so an expected text without it also checks IsSorted.
    std::string out = list.IsSorted() ? "sorted " : "";
    for (const auto& r : records) out += r.second;
    return out;
}

std::string Translations(const CPackageTranslationList& list)
{
    std::string out;
    for (DWORD i = 0; i < list.GetCount(); ++i) {
        const CPackageTranslation* t = list.GetAt(i);
        // Each translation reads string id/language/data type/code page/'UTF-8 text';, as
        // 11/14/0/1252/'007';.
        out += std::to_string(t->m_IdString) + "/" + std::to_string(t->m_IdLanguage) + "/" +
               std::to_string(t->m_IdDataType) + "/" + std::to_string(t->m_String.m_CodePage) + "/'" +
               t->m_String.m_Text.ToUTF8().c_str() + "';";
    }
    return out;
}

std::string Resources(const CPackageResourceList& list)
{
    std::string out;
    for (DWORD i = 0; i < list.GetCount(); ++i)
        out += std::to_string(list.GetKeyAt(i)) + ":" + std::to_string(list.GetAt(i)->m_IdResource) + "/" +
               std::to_string(list.GetAt(i)->m_IdItem) + ";";
    return out;
}

// The keys of t_Packages in the engine's order, as the oracle lists them.
std::string EngineOrder(const PackageCourse& course, const std::string& table)
{
    std::string out;
    const std::string rows = course.Query("SELECT f_IdPackage FROM " + table);
    // The oracle gives one key per line; keys 3, 1, 2 come as 3\n1\n2\n and become 3;1;2;, the
    // form the cases build from the list.
    for (char c : rows) out += c == '\n' ? ';' : c;
    return out;
}

// A discipline database on the test's PostgreSQL server.
class PackageServer {
public:
    explicit PackageServer(const PostgresServer& server) : m_server(server) {}

    // Connects discipline 1's database to the server and makes the package
    // tables anew with the rows, through the layer.
    bool Attach(const std::string& rows)
    {
        CCoursebaseState& state = GetCoursebaseState();
        // Held for the whole attach, since discipline 1 and its database are reached through the
        // state.
        MutexLock lock(state.m_lock);
        CDiscipline* discipline = state.Find(1);
        if (!discipline || !discipline->m_pDatabase) return false;
        CContentDatabase& database = *discipline->m_pDatabase;
        // The same CContentDatabase object is opened on the server's database, so the readers
        // still reach it through discipline 1.
        if (!database.Open(m_server.Connection(PostgresServer::kDatabase).c_str(), "", "", false)) return false;
        for (const WCHAR* table : {CContentDatabase::t_Packages, CContentDatabase::t_Translations,
                                   CContentDatabase::t_PackagesResources})
            static_cast<void>(database.Execute(CxWString(u"DROP TABLE IF EXISTS ") + table));
        if (!CreateContentTables(database)) return false;
        size_t start = 0;
        // Splits rows at each ';' and runs the pieces in order, skipping blank ones such as the
        // rest after the last ';'; the first failing statement fails the attach.
        for (size_t end; start < rows.size(); start = end + 1) {
            end = rows.find(';', start);
            if (end == std::string::npos) end = rows.size();
            const std::string statement = rows.substr(start, end - start);
            if (statement.find_first_not_of(' ') == std::string::npos) continue;
            CxWString wide;
            wide.SetUTF8(statement.c_str());
            if (!database.Execute(wide)) return false;
        }
        // Clears what the drops or statements recorded, so cases expecting an empty m_strError
        // after a read see only the reader's error.
        database.m_strError.Empty();
        database.m_wErrorCode = 0;
        database.m_nError = 0;
        return true;
    }
    std::string Query(const std::string& sql) const { return m_server.Psql(sql); }

private:
    // A reference: the PostgresServer must outlive this object and every course using it.
    const PostgresServer& m_server;
};

PackageCourse::PackageCourse(const std::string& rows, bool withDatabase, PackageServer* server) : m_server(server)
{
    tree.Ini(gatewaytest::Section(1, "1", "0"));
    tree.Discipline(1);
    // With a server the SQLite file gets no rows; they go to the server in Attach.
    MakeContent(File(), tree.folder.Win("course/D001/Content.mdb"), server ? "" : rows);
    opened = withDatabase ? cgOpen_Database(tree.Root(), 0) : cgOpen(tree.Root(), 0);
    // Attach runs only after cgOpen_Database succeeds, since it needs discipline 1's database.
    if (opened && withDatabase && server) opened = server->Attach(rows);
}

std::string PackageCourse::Query(const std::string& sql) const
{
    // On SQLite the sqlite3 program runs the statement with a ';' added.
    return m_server ? m_server->Query(sql) : Sqlite(File(), sql + ";");
}

}  // namespace

// The cases of each reader, on SQLite or on a server.
static void PackagesCases(PackageServer* server)
{
    // The expected date texts hold under this zone.
    Zone zone("Europe/Paris");
    const struct {
        const char* name;
        const char* rows;
        int reads;
        bool result;
        const char* packages;  // after a record of key 99 was there
    } cases[] = {
        {"no row: false, the collection unchanged", "", 1, false, "99:0|1|2;"},
        {"three rows: three keys, not sorted",
         "INSERT INTO t_Packages VALUES (3, '2024-07-14 10:30:05', 7, 300);"
         "INSERT INTO t_Packages VALUES (1, '2023-01-31 23:59:59', 1, 100);"
         "INSERT INTO t_Packages VALUES (2, '2024-01-01 00:00:00', 2, 200);",
         1, true,
         "99:0|1|2;1:2023-01-31 23:59:59|1|100;2:2024-01-01 00:00:00|2|200;3:2024-07-14 10:30:05|7|300;"},
        {"read twice: every record twice", "INSERT INTO t_Packages VALUES (5, NULL, 1, 2);", 2, true,
         "99:0|1|2;5:0|1|2;5:0|1|2;"},
        {"a NULL date leaves the date", "INSERT INTO t_Packages VALUES (5, NULL, -1, 2);", 1, true,
         "99:0|1|2;5:0|4294967295|2;"},
        {"a NULL version: false, the records kept",
         "INSERT INTO t_Packages VALUES (1, NULL, 1, 10); INSERT INTO t_Packages VALUES (2, NULL, NULL, 20);"
         "INSERT INTO t_Packages VALUES (3, NULL, 3, 30);",
         1, false, "99:0|1|2;1:0|1|10;2:0|0|0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackageCourse course(c.rows, true, server);
        ASSERT_TRUE(course.opened);
        CPackageList list;
        // A record already in the list shows the reader appends and never clears; it stays first
        // in every expected text.
        CPackage* held = list.AddNew(99);
        held->m_Version = 1;
        held->m_IdString = 2;
        // Reads reads times into the same list; a false case expects false from each read. A
        // version of -1 is read into a DWORD and prints as 4294967295, and a NULL version stops
        // the read, the records before it kept and the failing one left at 0|0.
        for (int i = 0; i < c.reads; ++i) EXPECT_EQ(cgGetPackages(1, &list), c.result);
        EXPECT_EQ(Packages(list), c.packages);
        // The reader never marks the list sorted, even when keys arrive in ascending order.
        EXPECT_FALSE(list.IsSorted());
        if (c.result) {
            // The records come in the engine's order.
            std::string keys;
            // Only the first read's records, from index 1 past the held one: with three rows and
            // one read i runs 1 to 3; with one row read twice, (3 - 1) / 2 is 1.
            for (DWORD i = 1; i <= (list.GetCount() - 1) / DWORD(c.reads); ++i)
                keys += std::to_string(list.GetKeyAt(i)) + ";";
            EXPECT_EQ(keys, EngineOrder(course, "t_Packages"));
        }
        // The recordset was closed in every case.
        CCoursebaseState& state = GetCoursebaseState();
        MutexLock lock(state.m_lock);
        CContentDatabase* database = DatabaseOf(state, 1);
        ASSERT_NE(database, nullptr);
        EXPECT_EQ(database->m_Recordsets.GetSize(), 0u);
        // m_strError is empty after a successful read and after a read of an empty table, but not
        // after a NULL version.
        EXPECT_EQ(database->m_strError.IsEmpty(), c.result || std::string(c.rows).empty());
    }
}

TEST(cgGetPackages, NoDisciplineNoDatabase)
{
    // cgOpen opens the course without databases, so both readers fail though the file has a row.
    PackageCourse course("INSERT INTO t_Packages VALUES (1, NULL, 1, 2);", false);
    ASSERT_TRUE(course.opened);
    CPackageList packages;
    CPackageTranslationList translations;
    EXPECT_FALSE(cgGetPackages(1, &packages));
    EXPECT_FALSE(cgGetPackageTranslations(1, &translations));
    cgClose();
    ASSERT_TRUE(cgOpen_Database(course.tree.Root(), 0));
    // Discipline 2 is not in the Content.ini and null lists are refused; none of these calls adds
    // to packages.
    EXPECT_FALSE(cgGetPackages(2, &packages));
    EXPECT_FALSE(cgGetPackageTranslations(2, &translations));
    EXPECT_FALSE(cgGetPackages(1, nullptr));
    EXPECT_FALSE(cgGetPackageTranslations(1, nullptr));
    EXPECT_TRUE(packages.IsEmpty());
    EXPECT_TRUE(cgGetPackages(1, &packages));
    // Only a known discipline with a list reads the row.
    EXPECT_EQ(Packages(packages), "1:0|1|2;");
}

static void TranslationsCases(PackageServer* server)
{
    const struct {
        const char* name;
        const char* rows;
        bool result;
        const char* translations;  // after a record 9/0/0 was there
    } cases[] = {
        {"no row: false, the collection unchanged", "", false, "9/0/0/1252/'';"},
        {"language 1: its code page, the text unchanged",
         "INSERT INTO t_Translations VALUES (10, 1, 3, 'Shqip \xC3\xAB');", true,
         "9/0/0/1252/'';10/1/3/1250/'Shqip \xC3\xAB';"},
        {"007 stays 007", "INSERT INTO t_Translations VALUES (11, 14, 0, '007');", true,
         "9/0/0/1252/'';11/14/0/1252/'007';"},
        {"language 9: code page 936", "INSERT INTO t_Translations VALUES (12, 9, 1, '\xE4\xB8\xAD\xE6\x96\x87');", true,
         "9/0/0/1252/'';12/9/1/936/'\xE4\xB8\xAD\xE6\x96\x87';"},
        {"language 200, beyond the table: 1252", "INSERT INTO t_Translations VALUES (13, 200, 0, 'x');", true,
         "9/0/0/1252/'';13/200/0/1252/'x';"},
        {"language 65, the table's last", "INSERT INTO t_Translations VALUES (13, 65, 0, 'x');", true, nullptr},
        {"language 300 is no byte: false, the records kept",
         "INSERT INTO t_Translations VALUES (1, 1, 0, 'a'); INSERT INTO t_Translations VALUES (2, 300, 0, 'b');", false,
         "9/0/0/1252/'';1/1/0/1250/'a';2/0/0/1252/'';"},
        {"a NULL text: false, the record kept", "INSERT INTO t_Translations VALUES (1, 1, 0, NULL);", false,
         "9/0/0/1252/'';1/1/0/1252/'';"},
        {"an empty text", "INSERT INTO t_Translations VALUES (1, 14, 0, '');", true, "9/0/0/1252/'';1/14/0/1252/'';"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackageCourse course(c.rows, true, server);
        ASSERT_TRUE(course.opened);
        CPackageTranslationList list;
        // The held record has string id 9 and the rest default, printed 9/0/0/1252/''.
        CPackageTranslation* held = list.AddNew();
        held->m_IdString = 9;
        // The code page comes from the language: 1 gives 1250, 9 gives 936, and 200, past the
        // table, 1252; a language of 300 or a NULL text returns false after keeping the partial
        // record.
        EXPECT_EQ(cgGetPackageTranslations(1, &list), c.result);
        // A null expected text only checks the new record's code page against the language table's
        // entry 65.
        if (c.translations) {
            EXPECT_EQ(Translations(list), c.translations);
        } else {
            ASSERT_EQ(list.GetCount(), 2u);
            EXPECT_EQ(list.GetAt(1)->m_String.m_CodePage, LanguageTable[65].codePage);
        }
    }
}

static void ResourcesCases(PackageServer* server)
{
    const struct {
        const char* name;
        const char* rows;
        std::vector<DWORD> packages;
        bool result;
        const char* resources;
    } cases[] = {
        {"five items of one package",
         "INSERT INTO t_PackagesResources VALUES (7, 100, 1), (7, 100, 2), (7, 101, 0), (7, 102, 5), (7, 103, 9);",
         {7}, true, "7:100/1;7:100/2;7:101/0;7:102/5;7:103/9;"},
        {"only the listed packages",
         "INSERT INTO t_PackagesResources VALUES (7, 100, 1), (8, 200, 2), (9, 300, 3);", {9, 7}, true,
         "7:100/1;9:300/3;"},
        {"no listed package: true, nothing", "INSERT INTO t_PackagesResources VALUES (8, 200, 2);", {7}, true, ""},
        {"no row", "", {7}, false, ""},
        {"an empty list: false", "INSERT INTO t_PackagesResources VALUES (7, 100, 1);", {}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackageCourse course(c.rows, true, server);
        ASSERT_TRUE(course.opened);
        CxArray<DWORD> packages;
        // Ids may be listed in any order: {9, 7} yields package 7's rows before 9's in the
        // expected text.
        for (DWORD p : c.packages) packages.Add(p);
        CPackageResourceList list;
        CCoursebaseState& state = GetCoursebaseState();
        MutexLock lock(state.m_lock);
        // An empty table, or an empty list of packages, gives false; rows of which none is listed
        // give true with nothing added.
        EXPECT_EQ(ReadPackageResources(state, 1, &packages, &list), c.result);
        EXPECT_EQ(Resources(list), c.resources);
        // A non-empty result must not be marked sorted.
        EXPECT_FALSE(list.IsSorted() && !list.IsEmpty());
    }
}

TEST(ReadPackageResources, AnEmptyListQueriesNothing)
{
    // The statement drops the table in the SQLite file, so any query on it fails.
    PackageCourse course("DROP TABLE t_PackagesResources;");
    ASSERT_TRUE(course.opened);
    CPackageResourceList list;
    CxArray<DWORD> none;
    CxArray<DWORD> seven;
    seven.Add(7);
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    CContentDatabase* database = DatabaseOf(state, 1);
    ASSERT_NE(database, nullptr);
    // The missing table is met only when a query is made.
    EXPECT_FALSE(ReadPackageResources(state, 1, &none, &list));
    EXPECT_EQ(database->m_nError, 0u);
    EXPECT_TRUE(database->m_strError.IsEmpty());
    EXPECT_FALSE(ReadPackageResources(state, 1, &seven, &list));
    // Listing package 7 makes the query meet the missing table, leaving m_nError at 2 and a
    // message.
    EXPECT_EQ(database->m_nError, 2u);
    EXPECT_FALSE(database->m_strError.IsEmpty());
    // A null package list, a null result list and the unknown discipline 2 fail as well.
    EXPECT_FALSE(ReadPackageResources(state, 1, nullptr, &list));
    EXPECT_FALSE(ReadPackageResources(state, 1, &seven, nullptr));
    EXPECT_FALSE(ReadPackageResources(state, 2, &seven, &list));
}

static void BumpCases(PackageServer* server)
{
    Zone zone("Europe/Paris");
    const char* rows =
        "INSERT INTO t_Packages VALUES (1, '2020-01-01 00:00:00', 7, 10);"
        "INSERT INTO t_Packages VALUES (2, NULL, 0, 20);"
        "INSERT INTO t_Packages VALUES (3, '2021-05-05 05:05:05', 3, 30);";
    const struct {
        const char* name;
        std::vector<DWORD> packages;
        bool result;
        const char* versions;       // f_Version of 1, 2, 3 afterwards
        std::vector<bool> dated;    // f_DateLastGeneration now
    } cases[] = {
        {"package 1: 7 becomes 8", {1}, true, "8\n0\n3\n", {true, false, false}},
        {"packages 3 and 2", {3, 2, 9}, true, "7\n1\n4\n", {false, true, true}},
        {"none listed: nothing changes", {}, true, "7\n0\n3\n", {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same three rows: versions 7, 0 and 3, package 2 with no date.
        PackageCourse course(rows, true, server);
        ASSERT_TRUE(course.opened);
        // Kept to show that an empty list leaves every date as it was.
        const std::string datesBefore = course.Query("SELECT f_IdPackage, f_DateLastGeneration FROM t_Packages ORDER BY f_IdPackage");
        CxArray<DWORD> packages;
        for (DWORD p : c.packages) packages.Add(p);
        // start and end bracket the call: a bumped package's new date must fall between them, to
        // the second.
        const CTime start = CTime::GetCurrentTime();
        {
            // The lock's scope ends before the oracle and cgGetPackages run.
            CCoursebaseState& state = GetCoursebaseState();
            MutexLock lock(state.m_lock);
            // Each listed package gets its version plus one and a current date; an id missing from
            // the table, like 9, is passed over without failing the call.
            EXPECT_EQ(BumpPackageVersions(state, 1, &packages), c.result);
        }
        const CTime end = CTime::GetCurrentTime();
        EXPECT_EQ(course.Query("SELECT f_Version FROM t_Packages ORDER BY f_IdPackage"), c.versions);
        CPackageList list;
        ASSERT_TRUE(cgGetPackages(1, &list));
        ASSERT_EQ(list.GetCount(), 3u);
        for (DWORD i = 0; i < 3; ++i) {
            const DWORD key = list.GetKeyAt(i);
            const CTime date = list.GetAt(i)->m_DateLastGeneration;
            SCOPED_TRACE(key);
            // dated is indexed by key - 1, the keys being 1 to 3.
            if (c.dated[key - 1]) {
                EXPECT_GE(date.GetTime(), start.GetTime());
                EXPECT_LE(date.GetTime(), end.GetTime());
            } else {
                // Dates left alone are from 2020, 2021 or NULL, read as 0, so all lie before
                // start.
                EXPECT_LT(date.GetTime(), start.GetTime());
            }
        }
        if (c.packages.empty()) {
            EXPECT_EQ(course.Query("SELECT f_IdPackage, f_DateLastGeneration FROM t_Packages ORDER BY f_IdPackage"),
                      datesBefore);
        }
    }
}

TEST(BumpPackageVersions, ReadOnlyDatabaseFails)
{
    PackageCourse course("INSERT INTO t_Packages VALUES (1, NULL, 7, 10);");
    ASSERT_TRUE(course.opened);
    // A snapshot of the course folder, to show the failing bump writes nothing.
    const auto before = course.tree.folder.Snapshot();
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    CDiscipline* discipline = state.Find(1);
    ASSERT_TRUE(discipline && discipline->m_pDatabase);
    // The discipline's database, opened again read only.
    ASSERT_TRUE(discipline->m_pDatabase->Open(FileConnection(course.tree.folder.Win("course/D001/Content.mdb")).c_str(),
                                              "", "", true));
    CxArray<DWORD> packages;
    packages.Add(1);
    // The update on the read-only connection fails the call.
    EXPECT_FALSE(BumpPackageVersions(state, 1, &packages));
    CContentDatabase& database = *discipline->m_pDatabase;
    EXPECT_EQ(database.m_nError, 2u);
    const std::string text = database.m_strError.c_str();
    // The message must have the form [..] [..] {..}: more than 8 characters, a bracket first and a
    // brace last.
    EXPECT_TRUE(text.size() > 8 && text[0] == '[' && text.find("] [") != std::string::npos &&
                text.find("] {") != std::string::npos && text.back() == '}')
        << text;
    // The failed update leaves no recordset open.
    EXPECT_EQ(database.m_Recordsets.GetSize(), 0u);
    EXPECT_TRUE(course.tree.folder.Snapshot() == before);
    // A null list and the unknown discipline 2 fail too.
    EXPECT_FALSE(BumpPackageVersions(state, 1, nullptr));
    EXPECT_FALSE(BumpPackageVersions(state, 2, &packages));
}

// These runs pass no server, so the rows go into Content.mdb and the sqlite3 program is the
// oracle.
TEST(cgGetPackages, Rows) { PackagesCases(nullptr); }
TEST(cgGetPackageTranslations, Rows) { TranslationsCases(nullptr); }
TEST(ReadPackageResources, Rows) { ResourcesCases(nullptr); }
TEST(BumpPackageVersions, ListedPackagesOnly) { BumpCases(nullptr); }

// The same cases on the test's own PostgreSQL server.
TEST(PackageReadersOnPostgreSQL, SameCases)
{
    TestFolder t;
    // One server serves all four sets; each course drops and remakes the tables in it, so no set
    // sees another's rows.
    PostgresServer postgres(t.Linux("pg"));
    PackageServer server(postgres);
    PackagesCases(&server);
    TranslationsCases(&server);
    ResourcesCases(&server);
    BumpCases(&server);
}
