// Find: "column op value" evaluated by the layer on the buffered rows.
#include <gtest/gtest.h>

#include "DbTestSupport.h"

namespace {

// id, name, when, score (a NULL in row 4).
CDbRecordset& FindRows(CDbRecordset& rs)
{
    // OpenRows makes a recordset from names and rows held in memory, with no database. Row 4 is
    // NULL in every column but id. Row 5 keeps the text "12" in score, where the other rows hold
    // reals, so Find must compare mixed types.
    rs.OpenRows({u"id", u"name", u"when", u"score"},
                {
                    {CDbVariant::I4(1), CDbVariant::Text(u"Alpha"), dbtest::DateOf(2024, 1, 1), CDbVariant::R8(1.5)},
                    {CDbVariant::I4(2), CDbVariant::Text(u"beta"), dbtest::DateOf(2024, 2, 1), CDbVariant::R8(2.5)},
                    {CDbVariant::I4(3), CDbVariant::Text(u"O'Brien"), dbtest::DateOf(2024, 3, 1), CDbVariant::R8(-1)},
                    {CDbVariant::I4(4), CDbVariant::Null(), CDbVariant::Null(), CDbVariant::Null()},
                    {CDbVariant::I4(5), CDbVariant::Text(dbtest::U("\xC3\x89t\xC3\xA9")), dbtest::DateOf(2024, 5, 1), CDbVariant::Text(u"12")},
                });
    // OpenRows leaves the first row current, which the start counts in the cases below rely on.
    return rs;
}

TEST(DbFind, FindsTheFirstRowThatMeetsTheCriteria)
{
    // skip is how many rows are passed over in the search's direction before rows are tested.
    // Forward from id 1, "id >= 1" with skip 2 lands on id 3. Backward from id 5, "id <= 3" with
    // skip 2 also lands on id 3.
    struct Case {
        const char16_t* criteria;
        long start;  // row made current first (0-based); -1: before the first, 5: after the last
        long skip;
        long direction;
        int found;  // id of the row found, 0 for none
    };
    // These cases show that column names ignore case and may be bracketed, and text compares
    // without case, accents included. LIKE takes * or % for any run and ? or _ for one character.
    // '' is a quote, and "= NULL" or "<> NULL" test for null. "<> 'Alpha'" skips the null row.
    // Text literals match numbers and dates by value ('12', '2024-03-01'), and an unmatched text
    // such as 'three' finds nothing rather than failing.
    const Case cases[] = {
        {u"id = 3", 0, 0, DB_SEARCH_FORWARD, 3},
        {u"ID=3", 0, 0, DB_SEARCH_FORWARD, 3},
        {u"[id] >= 2", 0, 0, DB_SEARCH_FORWARD, 2},
        {u"id >= 1", 0, 2, DB_SEARCH_FORWARD, 3},
        {u"id <> 1", 0, 0, DB_SEARCH_FORWARD, 2},
        {u"id < 3", 4, 0, DB_SEARCH_BACKWARD, 2},
        {u"id <= 3", 4, 2, DB_SEARCH_BACKWARD, 3},
        {u"id = 1", 2, 0, DB_SEARCH_FORWARD, 0},
        {u"id = 5", 2, 0, DB_SEARCH_BACKWARD, 0},
        {u"id = 1", -1, 0, DB_SEARCH_FORWARD, 1},
        {u"id = 5", 5, 0, DB_SEARCH_BACKWARD, 5},
        {u"id = 1", 5, 0, DB_SEARCH_FORWARD, 0},
        {u"id = 1", -1, 0, DB_SEARCH_BACKWARD, 0},
        {u"id = 9", 0, 0, DB_SEARCH_FORWARD, 0},
        {u"name = 'BETA'", 0, 0, DB_SEARCH_FORWARD, 2},
        {u"name = 'O''Brien'", 0, 0, DB_SEARCH_FORWARD, 3},
        {u"name > 'b'", 0, 0, DB_SEARCH_FORWARD, 2},
        {u"name LIKE 'a*'", 0, 0, DB_SEARCH_FORWARD, 1},
        {u"name like '%RIEN'", 0, 0, DB_SEARCH_FORWARD, 3},
        {u"name LIKE 'b?t_'", 0, 0, DB_SEARCH_FORWARD, 2},
        {u"name LIKE '\u00e9T\u00c9'", 0, 0, DB_SEARCH_FORWARD, 5},
        {u"name LIKE '*x*'", 0, 0, DB_SEARCH_FORWARD, 0},
        {u"name = NULL", 0, 0, DB_SEARCH_FORWARD, 4},
        {u"name <> NULL", 3, 0, DB_SEARCH_FORWARD, 5},
        {u"name <> 'Alpha'", 0, 0, DB_SEARCH_FORWARD, 2},
        {u"score > 2", 0, 0, DB_SEARCH_FORWARD, 2},
        {u"score = '12'", 0, 0, DB_SEARCH_FORWARD, 5},
        {u"score < 0", 0, 0, DB_SEARCH_FORWARD, 3},
        {u"score = 1.5e0", 0, 0, DB_SEARCH_FORWARD, 1},
        {u"when > #2024-01-15#", 0, 0, DB_SEARCH_FORWARD, 2},
        {u"when = '2024-03-01'", 0, 0, DB_SEARCH_FORWARD, 3},
        {u"id = '3'", 0, 0, DB_SEARCH_FORWARD, 3},
        {u"id = 'three'", 0, 0, DB_SEARCH_FORWARD, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dbtest::Utf8(c.criteria) + " from " + std::to_string(c.start));
        CDbRecordset rs;
        FindRows(rs);
        // MovePrevious from the first row gives the before-first position that start -1 stands
        // for; start 5 is five MoveNext calls, past the last of the five rows.
        if (c.start < 0) {
            rs.MovePrevious();
        } else {
            for (long i = 0; i < c.start; ++i) rs.MoveNext();
        }
        const bool found = rs.Find(c.criteria, c.skip, c.direction);
        EXPECT_EQ(found, c.found != 0);
        if (c.found) {
            EXPECT_EQ(rs.GetCollect(u"id").GetI4(), c.found);
        } else if (c.direction == DB_SEARCH_FORWARD) {
            EXPECT_TRUE(rs.IsEOF());
        } else {
            EXPECT_TRUE(rs.IsBOF());
        }
    }
}

// Criteria hold exactly one comparison: a column, an operator and a literal (number, quoted text,
// NULL or #date#, LIKE taking only a quoted pattern). Anything else is DB_E_SYNTAX. A well-formed
// comparison on an unknown column is DB_E_ITEMNOTFOUND.
TEST(DbFind, CriteriaItCannotReadAreRefused)
{
    struct Case {
        const char16_t* criteria;
        HRESULT error;
    };
    const Case cases[] = {
        {u"", DB_E_SYNTAX},
        {u"id", DB_E_SYNTAX},
        {u"id =", DB_E_SYNTAX},
        {u"id == 1", DB_E_SYNTAX},
        {u"id = 1 AND name = 'x'", DB_E_SYNTAX},
        {u"name = 'open", DB_E_SYNTAX},
        {u"name = x", DB_E_SYNTAX},
        {u"[id = 1", DB_E_SYNTAX},
        {u"when = #2024-13-01#", DB_E_SYNTAX},
        {u"when = #2024-01-01", DB_E_SYNTAX},
        {u"name LIKE 5", DB_E_SYNTAX},
        {u"= 1", DB_E_SYNTAX},
        {u"nosuch = 1", DB_E_ITEMNOTFOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dbtest::Utf8(c.criteria));
        CDbRecordset rs;
        FindRows(rs);
        // Moved to id 2 so the check below shows that a refused Find leaves the current row where
        // it was.
        rs.MoveNext();
        EXPECT_EQ(dbtest::ErrorOf([&] { rs.Find(c.criteria, 0, DB_SEARCH_FORWARD); }), c.error);
        EXPECT_EQ(rs.GetCollect(u"id").GetI4(), 2);  // where it was
    }
    CDbRecordset rs;
    FindRows(rs);
    // A negative skip and a direction of 0 are refused with DB_E_FAIL.
    EXPECT_EQ(dbtest::ErrorOf([&] { rs.Find(u"id = 1", -1, DB_SEARCH_FORWARD); }), DB_E_FAIL);
    EXPECT_EQ(dbtest::ErrorOf([&] { rs.Find(u"id = 1", 0, 0); }), DB_E_FAIL);
    EXPECT_EQ(dbtest::ErrorOf([&] { rs.Find(nullptr, 0, DB_SEARCH_FORWARD); }), DB_E_POINTER);
    rs.Close();
    // Find on a closed recordset is DB_E_CLOSED, whatever the criteria.
    EXPECT_EQ(dbtest::ErrorOf([&] { rs.Find(u"id = 1", 0, DB_SEARCH_FORWARD); }), DB_E_CLOSED);
}

// On an empty result Find finds nothing; the rows given stay editable in memory.
TEST(DbFind, EmptyAndMemoryRecordsets)
{
    CDbRecordset empty;
    empty.OpenRows({u"a"}, {});
    // With no rows, a forward search ends at EOF and a backward one at BOF.
    EXPECT_FALSE(empty.Find(u"a = 1", 0, DB_SEARCH_FORWARD));
    EXPECT_TRUE(empty.IsEOF());
    EXPECT_FALSE(empty.Find(u"a = 1", 0, DB_SEARCH_BACKWARD));
    EXPECT_TRUE(empty.IsBOF());

    CDbRecordset rs;
    FindRows(rs);
    ASSERT_TRUE(rs.Find(u"id = 2", 0, DB_SEARCH_FORWARD));
    rs.PutCollect(u"score", CDbVariant::R8(9));
    // A move writes the pending change first.
    ASSERT_TRUE(rs.Find(u"score = 9", 0, DB_SEARCH_FORWARD));
    // The new value is found on row 2, so the change was written to that row and not dropped by
    // the move.
    EXPECT_EQ(rs.GetCollect(u"id").GetI4(), 2);
    // A row added through AddNew and Update joins the buffered rows: the count goes from 5 to 6,
    // and Find reaches it even though only id was set.
    rs.AddNew();
    rs.PutCollect(u"id", CDbVariant::I4(6));
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 6);
    ASSERT_TRUE(rs.Find(u"id = 6", 0, DB_SEARCH_FORWARD));
}

// Find on the rows of a real query.
TEST(DbFind, FindsInAQuerysRows)
{
    TestFolder folder;
    dbtest::Sqlite3(folder, folder.Linux("Content.mdb"),
                    "CREATE TABLE t_Packages (f_IdPackage INTEGER PRIMARY KEY, f_Version INTEGER);"
                    "INSERT INTO t_Packages VALUES (10, 1); INSERT INTO t_Packages VALUES (20, 2); INSERT INTO t_Packages VALUES (30, 3);");
    CDbConnection connection;
    connection.Open(dbtest::FileConnection(folder.Win("Content.mdb")).c_str(), "", "");
    CDbRecordset rs;
    // These rows come from a query on a real file, searched by the same Find as the rows in
    // memory.
    rs.Open(u"SELECT * FROM t_Packages ORDER BY f_IdPackage", connection);
    ASSERT_TRUE(rs.Find(u"f_Version >= 2", 0, DB_SEARCH_FORWARD));
    EXPECT_EQ(rs.GetCollect(0).GetI4(), 20);
    // Each search starts from the first row, because a failed search leaves the recordset at EOF
    // or BOF.
    rs.MoveFirst();
    EXPECT_FALSE(rs.Find(u"f_IdPackage = 40", 0, DB_SEARCH_FORWARD));
    EXPECT_TRUE(rs.IsEOF());
    rs.MoveFirst();
    EXPECT_FALSE(rs.Find(u"f_IdPackage = 40", 0, DB_SEARCH_BACKWARD));
    EXPECT_TRUE(rs.IsBOF());
}

}  // namespace
