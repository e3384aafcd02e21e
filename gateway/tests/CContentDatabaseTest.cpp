// cgOpen_Database: a database per discipline, the connection text built from
// the data folder (whatever characters it holds), the failures that stop it,
// and cgClose closing the databases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoursebaseState.h"
#include "DatabaseTestSupport.h"
#include "GatewayTestSupport.h"

using namespace dbtest;

namespace {

// For each discipline of the table: its id and whether it has an open database.
std::vector<std::string> Connected()
{
    // Connected() reads the shared coursebase state under its lock and returns one entry per
    // discipline in table order, so the tests compare it as an ordered vector.
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    std::vector<std::string> out;
    for (DWORD i = 0; i < state.m_Disciplines.GetCount(); ++i) {
        const CDiscipline* d = state.m_Disciplines.GetAt(i);
        // Each entry is the discipline key followed by " open", " closed" or " none" (no database
        // object attached). For example, "2 none" means discipline 2 has no database at all.
        out.push_back(std::to_string(state.m_Disciplines.GetKeyAt(i)) +
                      (d->m_pDatabase ? (d->m_pDatabase->IsOpen() ? " open" : " closed") : " none"));
    }
    return out;
}

}  // namespace

TEST(cgOpen_Database, ConnectsEveryDiscipline)
{
    // Each case builds a course folder named by root with three disciplines, then checks
    // cgOpen_Database's result and the Connected() list against the expected values.
    const struct {
        const char* name;
        const char* root;                 // the course folder's name
        // per discipline 1, 2, 3: "new" (no table), "db" (with t_Identifiers), "junk" or "" (none)
        std::vector<const char*> content;
        bool result;
        std::vector<std::string> connected;
    } cases[] = {
        {"three new databases", "course", {"new", "new", "new"}, true, {"1 open", "2 open", "3 open"}},
        {"the second lacks Content.mdb: the first keeps its database", "course", {"db", "", "db"}, false,
         {"1 open", "2 none", "3 none"}},
        {"junk in the first", "course", {"junk", "db", "db"}, false, {"1 none", "2 none", "3 none"}},
        {"a root with ; and =", "a;b=c", {"new", "new", "new"}, true, {"1 open", "2 open", "3 open"}},
        {"a root with a quote", "it's", {"new", "new", "new"}, true, {"1 open", "2 open", "3 open"}},
        {"a root with } is refused", "a}b", {"db", "db", "db"}, false, {"1 none", "2 none", "3 none"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TestFolder is declared inside the loop, so each case starts from a folder of its own.
        TestFolder t;
        gatewaytest::CloseAtEnd close;
        const std::string root = c.root;
        t.MakeFolder(root);
        // Content.ini gets one section for each of disciplines 1, 2 and 3, built by the shared
        // helpers, so the folder tree and the table always agree.
        t.Put(root + "/Content.ini", gatewaytest::IniText(gatewaytest::Join(
                                         {gatewaytest::Section(1, "1", "0"), gatewaytest::Section(2, "2", "0"),
                                          gatewaytest::Section(3, "3", "0")})));
        for (int i = 0; i < 3; ++i) {
            // Discipline folders are named D001 to D003 under root. For example, i = 0 with root
            // "course" gives "course/D001".
            const std::string folder = root + "/D00" + std::to_string(i + 1);
            t.MakeFolder(folder);
            const std::string kind = c.content[i];
            // "new" makes a SQLite file whose only content is a user_version, so it has no tables.
            // "db" adds t_Identifiers with one row. "junk" writes text that is not a database. An
            // empty kind leaves no Content.mdb at all.
            if (kind == "new") MakeSqlite(t.Linux(folder + "/Content.mdb"), "PRAGMA user_version = 1;");
            if (kind == "db")
                MakeSqlite(t.Linux(folder + "/Content.mdb"),
                           "CREATE TABLE t_Identifiers (f_IdTable INTEGER PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT);"
                           "INSERT INTO t_Identifiers VALUES (0, 3, 'Version Number');");
            if (kind == "junk") t.Put(folder + "/Content.mdb", "Standard Junk DB");
        }
        // The snapshot taken before the call lets a failing case show that nothing on disk
        // changed.
        const auto before = t.Snapshot();
        // The call gets the Windows form of the root, while the files were made through its Linux
        // form.
        EXPECT_EQ(cgOpen_Database(t.Win(root), 0), c.result);
        EXPECT_EQ(Connected(), c.connected);
        // A database that has its identifier table is not written.
        if (!c.result) {
            EXPECT_TRUE(t.Snapshot() == before);
        } else {
            // On success every database holds exactly the identifier row, including the "new" ones
            // that had no tables, so a missing t_Identifiers is created by the open.
            for (int i = 1; i <= 3; ++i)
                EXPECT_EQ(Sqlite(t.Linux(root + "/D00" + std::to_string(i) + "/Content.mdb"),
                                 "SELECT * FROM t_Identifiers;"),
                          "0|3|Version Number\n");
        }
    }
}

TEST(cgOpen_Database, AgainKeepsTheConnectedAndConnectsTheRest)
{
    // The first call fails at discipline 2, which has no Content.mdb yet, but keeps discipline 1
    // connected. The second call must then connect discipline 2 and keep discipline 1's database
    // object.
    gatewaytest::CourseTree tree;
    gatewaytest::CloseAtEnd close;
    tree.Ini(gatewaytest::Join({gatewaytest::Section(1, "1", "0"), gatewaytest::Section(2, "2", "0")}));
    tree.Discipline(1);
    tree.Discipline(2);
    MakeSqlite(tree.folder.Linux("course/D001/Content.mdb"), "PRAGMA user_version = 1;");
    EXPECT_FALSE(cgOpen_Database(tree.Root(), 0));
    EXPECT_EQ(Connected(), (std::vector<std::string>{"1 open", "2 none"}));
    CContentDatabase* first = nullptr;
    {
        CCoursebaseState& state = GetCoursebaseState();
        MutexLock lock(state.m_lock);
        // Only the pointer value is kept after the lock is released. It is compared later to show
        // the second call did not replace the object.
        first = state.Find(1)->m_pDatabase;
    }
    MakeSqlite(tree.folder.Linux("course/D002/Content.mdb"), "PRAGMA user_version = 1;");
    EXPECT_TRUE(cgOpen_Database(tree.Root(), 0));
    EXPECT_EQ(Connected(), (std::vector<std::string>{"1 open", "2 open"}));
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    EXPECT_EQ(state.Find(1)->m_pDatabase, first);
}

TEST(cgOpen_Database, FailsWithCgOpen)
{
    TestFolder t;
    gatewaytest::CloseAtEnd close;
    const auto before = t.Snapshot();
    // A missing folder and a null path both fail. Neither leaves a discipline entry behind nor
    // changes the folder.
    EXPECT_FALSE(cgOpen_Database(t.Win("missing"), 0));
    EXPECT_FALSE(cgOpen_Database(nullptr, 0));
    EXPECT_TRUE(Connected().empty());
    EXPECT_TRUE(t.Snapshot() == before);
}

TEST(cgOpen_Database, CloseClosesTheDatabases)
{
    gatewaytest::CourseTree tree;
    tree.Ini(gatewaytest::Section(1, "1", "0"));
    tree.Discipline(1);
    MakeSqlite(tree.folder.Linux("course/D001/Content.mdb"), "CREATE TABLE t_A (a INTEGER);");
    // ASSERT stops the test if the open fails, because the block below dereferences discipline 1's
    // database.
    ASSERT_TRUE(cgOpen_Database(tree.Root(), 0));
    {
        CCoursebaseState& state = GetCoursebaseState();
        MutexLock lock(state.m_lock);
        // A recordset left open goes with the database.
        ASSERT_NE(state.Find(1)->m_pDatabase->OpenRecordset(u"SELECT * FROM t_Identifiers"), nullptr);
    }
    // After cgClose the discipline table itself is empty, not just its databases closed.
    cgClose();
    EXPECT_TRUE(Connected().empty());
    // Nothing holds the file: another connection writes it at once.
    CContentDatabase database;
    // A fresh CContentDatabase opens the same file. The insert into t_A checks that it can be
    // written immediately after cgClose.
    ASSERT_TRUE(database.Open(FileConnection(tree.folder.Win("course/D001/Content.mdb")).c_str(), "", "", false));
    EXPECT_TRUE(database.Execute(u"INSERT INTO t_A VALUES (1)"));
}
