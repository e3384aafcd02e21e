// Identifiers handed out at once by several connections to one database:
// 8 CContentDatabase objects on 8 threads, 100 AllocateId calls each, on
// SQLite and on the test's own PostgreSQL server.
#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CContentDatabase.h"
#include "DatabaseTestSupport.h"

using namespace dbtest;

namespace {

// Eight connections taking 100 identifiers each must together take 800 identifiers, from 41
// through 840.
constexpr int kConnections = 8;
constexpr int kIdsEach = 100;
// Table 5 is the row that both tests seed with a next identifier of 41, so kFirst must match that
// seed.
constexpr DWORD kTable = 5;
constexpr DWORD kFirst = 41;

// Each connection's identifiers and failures, taken at once.
struct Taken {
    std::vector<DWORD> ids;
    std::vector<std::string> failures;
};

// Each thread opens its own connection and writes only to its own slot of taken, so the vector
// needs no lock. The latch holds every thread until all have tried to open, so the allocations
// overlap.
std::vector<Taken> TakeAtOnce(const std::string& connect)
{
    std::vector<Taken> taken(kConnections);
    std::latch ready(kConnections);
    std::vector<std::thread> threads;
    for (int i = 0; i < kConnections; ++i) {
        threads.emplace_back([&, i] {
            CContentDatabase database;
            const bool opened = database.Open(connect.c_str(), "", "", false);
            if (!opened) taken[i].failures.push_back(std::string("open: ") + database.m_strError.c_str());
            // A thread must arrive even when its open failed. If it returned first, the latch
            // would never reach zero and the other threads would block forever.
            ready.arrive_and_wait();
            if (!opened) return;
            for (int n = 0; n < kIdsEach; ++n) {
                DWORD id = 0;
                if (database.AllocateId(kTable, &id)) taken[i].ids.push_back(id);
                else taken[i].failures.push_back(database.m_strError.c_str());
            }
        });
    }
    // Join before returning, because the threads hold references to taken, ready and connect.
    for (std::thread& t : threads) t.join();
    return taken;
}

// Every identifier from kFirst on, once.
void ExpectDistinct(const std::vector<Taken>& taken)
{
    // A duplicate identifier makes the set smaller than count, so comparing both sizes with 800
    // catches it.
    std::set<DWORD> all;
    size_t count = 0;
    for (const Taken& t : taken) {
        for (const std::string& f : t.failures) ADD_FAILURE() << f;
        count += t.ids.size();
        all.insert(t.ids.begin(), t.ids.end());
        // Each connection's own identifiers ascend.
        for (size_t i = 1; i < t.ids.size(); ++i) EXPECT_LT(t.ids[i - 1], t.ids[i]);
    }
    EXPECT_EQ(count, size_t(kConnections * kIdsEach));
    EXPECT_EQ(all.size(), size_t(kConnections * kIdsEach));
    if (!all.empty()) {
        EXPECT_EQ(*all.begin(), kFirst);
        // 800 distinct values whose smallest is 41 and largest 41 + 800 - 1 = 840 leave no room
        // for a gap.
        EXPECT_EQ(*all.rbegin(), kFirst + kConnections * kIdsEach - 1);
    }
}

}  // namespace

TEST(AllocateIdAtOnce, SQLite)
{
    TestFolder t;
    MakeSqlite(t.Linux("Content.mdb"),
               "CREATE TABLE t_Identifiers (f_IdTable INTEGER PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT(128));"
               "INSERT INTO t_Identifiers VALUES (0, 3, 'Version Number'), (5, 41, '');");
    ExpectDistinct(TakeAtOnce(FileConnection(t.Win("Content.mdb"))));
    // After 800 allocations from 41, the stored next identifier must be 841.
    EXPECT_EQ(Sqlite(t.Linux("Content.mdb"), "SELECT f_NextId FROM t_Identifiers WHERE f_IdTable = 5;"),
              std::to_string(kFirst + kConnections * kIdsEach) + "\n");
}

TEST(AllocateIdAtOnce, PostgreSQL)
{
    TestFolder t;
    PostgresServer server(t.Linux("pg"));
    const std::string connect = server.Connection(PostgresServer::kDatabase);
    {
        // The first opening makes t_Identifiers with its row.
        CContentDatabase database;
        ASSERT_TRUE(database.Open(connect.c_str(), "", "", false)) << database.m_strError.c_str();
        // Only the row for table 5 is added here. This connection is destroyed at the closing
        // brace, before the concurrent run starts.
        EXPECT_TRUE(database.AddIdentifier(kTable, kFirst));
    }
    EXPECT_EQ(server.Psql("SELECT * FROM t_Identifiers ORDER BY f_IdTable"),
              "0|3|Version Number\n5|41|\n");
    ExpectDistinct(TakeAtOnce(connect));
    EXPECT_EQ(server.Psql("SELECT f_NextId FROM t_Identifiers WHERE f_IdTable = 5"),
              std::to_string(kFirst + kConnections * kIdsEach) + "\n");
}
