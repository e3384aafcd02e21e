// The record and identifier operations of the database wrapper, with a
// record class and a database class of the test's own (the gateway's
// CContentDatabase copies nothing), on SQLite databases made and read back
// by the sqlite3 program.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CAdoRecord.h"
#include "CContentDatabase.h"
#include "DatabaseTestSupport.h"

using namespace dbtest;

namespace {

// A row of t_Items, whose identifiers are table 5's.
class CItem : public CAdoRecord {
public:
    void SetId(DWORD id) override { m_Id = id; }
    DWORD GetId() override { return m_Id; }
    CxWString GetTableName() override { return CxWString(u"t_Items"); }
    // Table 5 ties CItem to the t_Identifiers row whose f_IdTable is 5; in kItems its f_NextId
    // starts at 41.
    DWORD GetTableId() override { return 5; }

    // Zero means the item has no identifier yet; AddRecord then takes one from table 5's counter,
    // as in the first AddRecord case, where 0 becomes 41.
    DWORD m_Id = 0;
    CxWString m_Name;
};

// Moves a CItem between the recordset's current row and the item. Saving writes both columns by
// name. Loading reads f_Id by name and f_Name by position 1, so both ways of addressing a column
// are covered. It returns true whichever way it runs.
bool ExchangeItem(CAdoRecordset* recordset, CAdoRecord* record, bool save)
{
    // The cast assumes the record is a CItem, which holds for each non-null record these tests
    // give to ItemDatabase.
    auto* item = static_cast<CItem*>(record);
    if (save) {
        recordset->SetField("f_Id", item->m_Id);
        recordset->SetField("f_Name", item->m_Name);
    } else {
        recordset->GetField("f_Id", &item->m_Id);
        recordset->GetField(LONG(1), &item->m_Name);
    }
    return true;
}

using ItemDatabase = TestDatabase<bool (*)(CAdoRecordset*, CAdoRecord*, bool)>;

// Table 5's counter, 41, lies past the three existing items. Table 6's counter, 2147483647, is the
// largest signed 32-bit value, which the Identifiers test uses to make AllocateId fail. Items 2
// and 3 share the name 'two', so one query can match two rows. t_Values holds 5 twice to test that
// SelectIds skips duplicates.
constexpr const char* kItems =
    "CREATE TABLE t_Identifiers (f_IdTable INTEGER PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT);"
    "INSERT INTO t_Identifiers VALUES (0, 3, 'Version Number'), (5, 41, ''), (6, 2147483647, '');"
    "CREATE TABLE t_Items (f_Id INTEGER PRIMARY KEY, f_Name TEXT);"
    "INSERT INTO t_Items VALUES (1, 'one'), (2, 'two'), (3, 'two');"
    "CREATE TABLE t_Values (v INTEGER);"
    "INSERT INTO t_Values VALUES (5), (3), (5), (9);";

// A database made from kItems, opened.
struct ItemsFixture {
    // The file is made first and then opened through its Windows-style path. The result goes into
    // opened, so each test can ASSERT on it instead of failing inside the constructor.
    ItemsFixture()
    {
        MakeSqlite(File(), kItems);
        opened = database.Open(FileConnection(folder.Win("items.mdb")).c_str(), "", "", false);
    }
    // This is the same file under its Linux path, so Query reads back through sqlite3 what the
    // wrapper wrote.
    std::string File() const { return folder.Linux("items.mdb"); }
    std::string Query(const std::string& sql) const { return Sqlite(File(), sql); }

    TestFolder folder;
    // ExchangeItem is the database's record exchange; CContentDatabase's own exchange loads
    // nothing, as its test shows.
    ItemDatabase database{&ExchangeItem};
    bool opened = false;
};

}  // namespace

TEST(CAdoDatabaseRecords, LoadSaveUpdateMove)
{
    ItemsFixture f;
    ASSERT_TRUE(f.opened);
    CAdoDatabase& db = f.database;
    const struct {
        const char* name;
        const WCHAR* statement;
        bool result;
        DWORD error;
        // This is the item's id and name after the call, joined by a space.
        const char* loaded;
    } loads[] = {
        {"one row", u"SELECT * FROM t_Items WHERE f_Id = 2", true, 0, "2 two"},
        {"two rows: 5", u"SELECT * FROM t_Items WHERE f_Name = 'two'", false, 5, "0 "},
        {"no row: 6", u"SELECT * FROM t_Items WHERE f_Id = 9", false, 6, "0 "},
        {"a failing query: 2", u"SELECT * FROM t_None", false, 2, "0 "},
        {"no statement: 4", nullptr, false, 4, "0 "},
    };
    // Each load uses a fresh CItem, so "0 " shows that a failed load leaves m_Id at zero and
    // m_Name empty. The recordset count of zero shows LoadRecord does not keep what it opened,
    // whether it succeeds or fails.
    for (const auto& c : loads) {
        SCOPED_TRACE(c.name);
        CItem item;
        EXPECT_EQ(db.LoadRecord(c.statement, &item), c.result);
        EXPECT_EQ(db.m_nError, c.error);
        EXPECT_EQ(std::to_string(item.m_Id) + " " + item.m_Name.ToUTF8().c_str(), c.loaded);
        EXPECT_EQ(db.m_Recordsets.GetSize(), 0u);
    }

    CItem item;
    item.m_Id = 2;
    item.m_Name = u"deux";
    // SaveRecord writes only when the query matches exactly one row. f_Id > 1 matches rows 2 and
    // 3, so the second call fails with 5 and row 3 keeps 'two'.
    EXPECT_TRUE(db.SaveRecord(u"SELECT * FROM t_Items WHERE f_Id = 2", &item));
    EXPECT_FALSE(db.SaveRecord(u"SELECT * FROM t_Items WHERE f_Id > 1", &item));
    EXPECT_EQ(db.m_nError, 5u);
    // A null record is refused with 4, and nothing is written.
    EXPECT_FALSE(db.SaveRecord(u"SELECT * FROM t_Items WHERE f_Id = 2", nullptr));
    EXPECT_EQ(db.m_nError, 4u);
    EXPECT_EQ(f.Query("SELECT * FROM t_Items ORDER BY f_Id;"), "1|one\n2|deux\n3|two\n");

    // UpdateRecord writes the one row of a recordset handed out.
    CAdoRecordset* one = db.OpenRecordset(u"SELECT * FROM t_Items WHERE f_Id = 3");
    ASSERT_NE(one, nullptr);
    item.m_Id = 3;
    item.m_Name = u"trois";
    // The recordset one stays open after the update; it is one of the three counted at the end.
    EXPECT_TRUE(db.UpdateRecord(one, &item));
    CAdoRecordset* two = db.OpenRecordset(u"SELECT * FROM t_Items WHERE f_Id < 3");
    ASSERT_NE(two, nullptr);
    // Two rows give 5, as with SaveRecord, and the read-back below shows rows 1 and 2 unchanged by
    // this call.
    EXPECT_FALSE(db.UpdateRecord(two, &item));
    EXPECT_EQ(db.m_nError, 5u);
    // stranger was built here and never handed out by db, so UpdateRecord, and later MoveNext,
    // answer 6 for it.
    CAdoRecordset stranger;
    EXPECT_FALSE(db.UpdateRecord(&stranger, &item));
    EXPECT_EQ(db.m_nError, 6u);
    EXPECT_EQ(f.Query("SELECT * FROM t_Items ORDER BY f_Id;"), "1|one\n2|deux\n3|trois\n");

    // MoveNext walks a recordset handed out.
    CItem walked;
    std::vector<DWORD> ids;
    // OpenAndLoad fills walked from the first row and keeps the recordset open, so id 1 is pushed
    // before the loop starts.
    CAdoRecordset* all = db.OpenAndLoad(u"SELECT * FROM t_Items ORDER BY f_Id", &walked);
    ASSERT_NE(all, nullptr);
    ids.push_back(walked.m_Id);
    while (db.MoveNext(all, &walked)) ids.push_back(walked.m_Id);
    // Running past the last row answers false with error 0, which tells the end of the rows apart
    // from a failure.
    EXPECT_EQ(db.m_nError, 0u);
    EXPECT_EQ(ids, (std::vector<DWORD>{1, 2, 3}));
    EXPECT_FALSE(db.MoveNext(&stranger, nullptr));
    EXPECT_EQ(db.m_nError, 6u);
    // A null recordset also answers false, but with error 0 rather than stranger's 6.
    EXPECT_FALSE(db.MoveNext(nullptr, nullptr));
    EXPECT_EQ(db.m_nError, 0u);
    EXPECT_EQ(db.OpenAndLoad(u"SELECT * FROM t_Items WHERE f_Id = 9", &walked), nullptr);
    EXPECT_EQ(db.m_nError, 6u);
    // Three remain: one, two and all. The OpenAndLoad that found no row kept nothing, and stranger
    // was never registered.
    EXPECT_EQ(db.m_Recordsets.GetSize(), 3u);
}

TEST(CAdoDatabaseRecords, ContentDatabaseLoadsNothing)
{
    TestFolder t;
    MakeSqlite(t.Linux("a.mdb"), kItems);
    CContentDatabase database;
    ASSERT_TRUE(database.Open(FileConnection(t.Win("a.mdb")).c_str(), "", "", false));
    CItem item;
    // CContentDatabase's exchange refuses the record, so LoadRecord fails with error 0 and the
    // item keeps its zero id.
    EXPECT_FALSE(database.LoadRecord(u"SELECT * FROM t_Items WHERE f_Id = 1", &item));
    EXPECT_EQ(database.m_nError, 0u);
    EXPECT_EQ(item.m_Id, 0u);
    // OpenAndLoad closes the recordset its ExchangeRecord refused.
    EXPECT_EQ(database.OpenAndLoad(u"SELECT * FROM t_Items", &item), nullptr);
    EXPECT_EQ(database.m_Recordsets.GetSize(), 0u);
    // With a null record there is nothing to exchange, so OpenAndLoad returns the open recordset.
    EXPECT_NE(database.OpenAndLoad(u"SELECT * FROM t_Items", nullptr), nullptr);
}

TEST(CAdoDatabaseRecords, AddRecord)
{
    const struct {
        const char* name;
        DWORD id;
        const char* itemName;
        bool result;
        DWORD idAfter;
        const char* nextId;  // f_NextId of table 5 afterwards
        const char* items;
    } cases[] = {
        {"a record without identifier gets one", 0, "new", true, 41, "42", "1|one\n2|two\n3|two\n41|new\n"},
        {"a record with identifier 12 keeps it", 12, "twelve", true, 12, "41",
         "1|one\n2|two\n3|two\n12|twelve\n"},
        {"a duplicate: false, the identifier given back", 2, "dup", false, 2, "41", "1|one\n2|two\n3|two\n"},
    };
    // Each case gets a fresh fixture, so table 5's counter starts at 41 again. Id 0 takes 41 and
    // leaves 42 stored. Id 12 is kept and the counter is untouched. Id 2 collides with the
    // existing key, fails with 2, and the item keeps 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemsFixture f;
        ASSERT_TRUE(f.opened);
        CItem item;
        item.m_Id = c.id;
        // The names are plain ASCII, so converting from code page 1252 gives the same text.
        item.m_Name = CxWString(c.itemName, 1252);
        EXPECT_EQ(f.database.AddRecord(&item), c.result);
        EXPECT_EQ(item.m_Id, c.idAfter);
        EXPECT_EQ(f.database.m_nError, c.result ? 0u : 2u);
        EXPECT_EQ(f.Query("SELECT f_NextId FROM t_Identifiers WHERE f_IdTable = 5;"), std::string(c.nextId) + "\n");
        EXPECT_EQ(f.Query("SELECT * FROM t_Items ORDER BY f_Id;"), c.items);
    }
    // An identifier allocated for a record that then fails stays used.
    ItemsFixture f;
    ASSERT_TRUE(f.opened);
    // With the counter at 3, the allocated id collides with row 3. The insert fails and the item's
    // id goes back to 0, yet f_NextId has moved on to 4.
    ASSERT_TRUE(f.database.SetNextId(5, 3));
    CItem item;
    EXPECT_FALSE(f.database.AddRecord(&item));
    EXPECT_EQ(item.m_Id, 0u);
    EXPECT_EQ(f.Query("SELECT f_NextId FROM t_Identifiers WHERE f_IdTable = 5;"), "4\n");
    // A null record is refused with 4.
    EXPECT_FALSE(f.database.AddRecord(nullptr));
    EXPECT_EQ(f.database.m_nError, 4u);
}

TEST(CAdoDatabaseRecords, SelectAndCount)
{
    ItemsFixture f;
    ASSERT_TRUE(f.opened);
    CAdoDatabase& db = f.database;

    CxArray<DWORD> ids;
    // t_Values holds 5, 3, 5, 9. The second 5 is skipped, leaving 5, 3, 9 in query order.
    EXPECT_TRUE(db.SelectIds(u"SELECT v FROM t_Values", &ids));
    EXPECT_EQ(std::vector<DWORD>(ids.GetData(), ids.GetData() + ids.GetSize()), (std::vector<DWORD>{5, 3, 9}));
    // Not emptied first; values held already are not added again.
    EXPECT_TRUE(db.SelectIds(u"SELECT f_Id FROM t_Items ORDER BY f_Id", &ids));
    // Of 1, 2 and 3, only 3 was already held, so only 1 and 2 are appended.
    EXPECT_EQ(std::vector<DWORD>(ids.GetData(), ids.GetData() + ids.GetSize()), (std::vector<DWORD>{5, 3, 9, 1, 2}));
    // An empty result succeeds and leaves the five values as they were.
    EXPECT_TRUE(db.SelectIds(u"SELECT v FROM t_Values WHERE v > 100", &ids));
    EXPECT_EQ(ids.GetSize(), 5u);
    // A text column gives no identifiers and fails with 2.
    EXPECT_FALSE(db.SelectIds(u"SELECT f_Name FROM t_Items", &ids));
    EXPECT_EQ(db.m_nError, 2u);
    EXPECT_FALSE(db.SelectIds(u"SELECT v FROM t_Values", nullptr));
    EXPECT_EQ(db.m_nError, 4u);

    const struct {
        const char* name;
        const WCHAR* statement;
        bool result;
        LONG count;
    } counts[] = {
        {"four rows", u"SELECT * FROM t_Values", true, 4},
        {"no row: 0", u"SELECT * FROM t_Values WHERE v = 0", true, 0},
        {"a failing query", u"SELECT * FROM t_None", false, 0},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.name);
        // count starts at -1, so each case shows it is written: 4, 0, and 0 even when the query
        // fails.
        LONG count = -1;
        EXPECT_EQ(db.CountQuery(c.statement, &count), c.result);
        EXPECT_EQ(count, c.count);
    }
    // CountRows leaves the recordset on its first row.
    CAdoRecordset* values = db.OpenRecordset(u"SELECT v FROM t_Values");
    ASSERT_NE(values, nullptr);
    // Moving to the second row first means that reading 5 afterwards shows CountRows moved back,
    // rather than that the cursor was never moved.
    values->Recordset().MoveNext();
    LONG count = 0;
    EXPECT_TRUE(db.CountRows(values, &count));
    EXPECT_EQ(count, 4);
    std::int32_t first = 0;
    values->GetField(LONG(0), &first);
    EXPECT_EQ(first, 5);
    // A null count is refused.
    EXPECT_FALSE(db.CountRows(values, nullptr));
}

TEST(CAdoDatabaseRecords, Identifiers)
{
    ItemsFixture f;
    ASSERT_TRUE(f.opened);
    CAdoDatabase& db = f.database;
    // row(n) gives "f_NextId|f_Comment" for table n, or an empty string when table n has no row.
    const auto row = [&](int table) {
        return f.Query("SELECT f_NextId, f_Comment FROM t_Identifiers WHERE f_IdTable = " + std::to_string(table) + ";");
    };

    DWORD id = 0;
    // PeekNextId reads the counter without changing it. AllocateId hands out the same value and
    // stores one more, so it returns 41 and stores 42.
    EXPECT_TRUE(db.PeekNextId(5, &id));
    EXPECT_EQ(id, 41u);
    EXPECT_TRUE(db.AllocateId(5, &id));
    EXPECT_EQ(id, 41u);
    EXPECT_EQ(row(5), "42|\n");
    EXPECT_TRUE(db.AllocateId(5, &id));
    EXPECT_EQ(id, 42u);
    EXPECT_TRUE(db.PeekNextId(5, &id));
    EXPECT_EQ(id, 43u);
    EXPECT_TRUE(db.SetNextId(5, 100));
    EXPECT_EQ(row(5), "100|\n");

    // The snapshot lets each failure case show the file was left untouched.
    const auto before = f.folder.Snapshot();
    const struct {
        const char* name;
        std::function<bool(DWORD*)> call;
    } failures[] = {
        {"AllocateId: no row", [&](DWORD* out) { return db.AllocateId(9, out); }},
        {"AllocateId: past the 32-bit range", [&](DWORD* out) { return db.AllocateId(6, out); }},
        {"PeekNextId: no row", [&](DWORD* out) { return db.PeekNextId(9, out); }},
        {"SetNextId: no row", [&](DWORD*) { return db.SetNextId(9, 1); }},
    };
    // out starts at 77, so each case shows a failure leaves the output alone and sets error 2 with
    // a message. Table 9 has no row, and table 6's counter sits at the top of the signed 32-bit
    // range.
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        DWORD out = 77;
        EXPECT_FALSE(c.call(&out));
        EXPECT_EQ(out, 77u);
        EXPECT_EQ(db.m_nError, 2u);
        EXPECT_FALSE(db.m_strError.IsEmpty());
        EXPECT_TRUE(f.folder.Snapshot() == before);
    }
    // A failed allocation leaves no transaction behind.
    EXPECT_TRUE(db.AllocateId(5, &id));
    // 100 is the value set above, so none of the failures moved table 5's counter.
    EXPECT_EQ(id, 100u);

    // A new identifier row for table 7 starts its counter at 10, with an empty comment.
    EXPECT_TRUE(db.AddIdentifier(7, 10));
    EXPECT_EQ(row(7), "10|\n");
    // A second row for the table fails inside, and still answers true.
    EXPECT_TRUE(db.AddIdentifier(7, 20));
    EXPECT_EQ(row(7), "10|\n");

    // CreateTable: nothing for a table listed at opening.
    EXPECT_TRUE(db.CreateTable(u"T_ITEMS", u"x INTEGER", 8, 1));
    // T_ITEMS names t_Items in other letter case, so no table and no row for table 8 are made.
    EXPECT_EQ(row(8), "");
    // A new name creates the table and adds table 8's identifier row with the given start, 1.
    EXPECT_TRUE(db.CreateTable(u"t_New", u"f_Id INTEGER CONSTRAINT x PRIMARY KEY, f_Text MEMO", 8, 1));
    EXPECT_EQ(row(8), "1|\n");
    EXPECT_EQ(f.Query("SELECT name FROM sqlite_master WHERE name = 't_New';"), "t_New\n");
    // A malformed definition fails with 2 and adds no identifier row for table 9.
    EXPECT_FALSE(db.CreateTable(u"t_Bad", u"(", 9, 1));
    EXPECT_EQ(db.m_nError, 2u);
    EXPECT_EQ(row(9), "");
    // A null table name is refused with 4.
    EXPECT_FALSE(db.CreateTable(nullptr, u"x INTEGER", 9, 1));
    EXPECT_EQ(db.m_nError, 4u);
}

TEST(CAdoDatabaseRecords, ClosedDatabaseRefusesEveryOperation)
{
    ItemDatabase db{&ExchangeItem};
    CItem item;
    CAdoRecordset stranger;
    CxArray<DWORD> ids;
    DWORD id = 5;
    LONG count = 3;
    const struct {
        const char* name;
        std::function<bool()> call;
        DWORD error;
    } cases[] = {
        {"OpenAndLoad", [&] { return db.OpenAndLoad(u"SELECT 1", nullptr) != nullptr; }, 4},
        {"LoadRecord", [&] { return db.LoadRecord(u"SELECT 1", &item); }, 4},
        {"SaveRecord", [&] { return db.SaveRecord(u"SELECT 1", &item); }, 4},
        {"UpdateRecord", [&] { return db.UpdateRecord(&stranger, &item); }, 4},
        {"MoveNext", [&] { return db.MoveNext(&stranger, &item); }, 0},
        {"AddRecord", [&] { return db.AddRecord(&item); }, 4},
        {"SelectIds", [&] { return db.SelectIds(u"SELECT 1", &ids); }, 4},
        {"CountQuery", [&] { return db.CountQuery(u"SELECT 1", &count); }, 4},
        {"AllocateId", [&] { return db.AllocateId(5, &id); }, 4},
        {"PeekNextId", [&] { return db.PeekNextId(5, &id); }, 4},
        {"SetNextId", [&] { return db.SetNextId(5, 1); }, 4},
        {"AddIdentifier", [&] { return db.AddIdentifier(5, 1); }, 4},
        {"CreateTable", [&] { return db.CreateTable(u"t", u"x INTEGER", 5, 1); }, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // m_nError is set to 99 before each call, so each case shows it is overwritten: 4 for
        // every operation except MoveNext, which leaves 0.
        db.m_nError = 99;
        EXPECT_FALSE(c.call());
        EXPECT_EQ(db.m_nError, c.error);
    }
    EXPECT_EQ(id, 5u);
    // id keeps its 5, but count was set to 0, so CountQuery writes its output even when it
    // refuses.
    EXPECT_EQ(count, 0);
}
