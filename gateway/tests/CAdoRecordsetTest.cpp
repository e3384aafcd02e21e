// The recordset accessors: every value type read and written by name and by
// position, their conversions and failures, and Find; on SQLite databases
// made and read back by the sqlite3 program.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "CAdoRecordset.h"
#include "CContentDatabase.h"
#include "DatabaseTestSupport.h"

using namespace dbtest;

namespace {

// Each row sets up cases. Row 1 holds 42, the text '12' and a NULL date. Row 2 holds a NULL
// integer, letters and a date. Row 3 holds 300 and a text ending in char(233). Row 4 holds -1, an
// empty text and 1e300. Row 5 holds 70000, '007' and 0.
constexpr const char* kValues =
    "CREATE TABLE t_V (k INTEGER PRIMARY KEY, n INTEGER, s TEXT, d DATETIME, r REAL);"
    "INSERT INTO t_V VALUES (1, 42, '12', NULL, 2.5);"
    "INSERT INTO t_V VALUES (2, NULL, 'ab', '2024-03-05 14:30:00', NULL);"
    "INSERT INTO t_V VALUES (3, 300, 'caf' || char(233), NULL, -0.25);"
    "INSERT INTO t_V VALUES (4, -1, '', NULL, 1e300);"
    "INSERT INTO t_V VALUES (5, 70000, '007', NULL, 0);";

// Each value type has its own Shown, so the expected strings reveal which overload was read into.
// Bytes are prefixed so a byte read cannot pass for another integer type.
std::string Shown(std::int32_t v) { return std::to_string(v); }
std::string Shown(std::uint32_t v) { return std::to_string(v); }
std::string Shown(std::int16_t v) { return std::to_string(v); }
std::string Shown(std::uint16_t v) { return std::to_string(v); }
std::string Shown(BYTE v) { return "byte " + std::to_string(v); }
std::string Shown(bool v) { return v ? "true" : "false"; }
// %g prints a whole double without a fraction, so 42.0 shows as 42, and -0.25 stays -0.25.
std::string Shown(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}
std::string Shown(const CxWString& v) { return "w'" + std::string(v.ToUTF8().c_str()) + "'"; }
// Bytes from 0x80 upward are printed as \xNN, which shows the code page an 8-bit text was
// converted into; é in code page 1252 is \xE9.
std::string Shown(const CString& v)
{
    std::string out = "a'";
    for (int i = 0; i < v.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(v[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "'";
}
// CTime(7) is the start value the cases use, so "time kept" shows a read left the time unchanged.
std::string Shown(const CTime& v) { return v.GetTime() == 7 ? "time kept" : v.Format("%Y-%m-%d %H:%M:%S").c_str(); }

std::string Failure(const CDbError& e)
{
    char text[32];
    // The error code is printed as eight upper-case hex digits, the form the expected strings use.
    std::snprintf(text, sizeof text, "error %08X", static_cast<unsigned>(e.Error()));
    return text;
}

// The value read into a variable that starts as start, or the error and
// what the variable holds afterwards.
template <typename T, typename Column>
std::string ReadField(const CAdoRecordset& recordset, Column column, T start)
{
    // The variable is shown even after a throw, so each case records whether a failed read left it
    // as it was or, as text reads do, emptied it.
    T value = start;
    try {
        recordset.GetField(column, &value);
        return Shown(value);
    } catch (const CDbError& e) {
        return Failure(e) + ", " + Shown(value);
    }
}

using Reader = std::function<std::string(const CAdoRecordset&)>;

}  // namespace

TEST(CAdoRecordset, GetFieldConversions)
{
    // Fixing the zone keeps the date case from depending on the machine's zone.
    Zone zone("Europe/Paris");
    TestFolder t;
    MakeSqlite(t.Linux("v.mdb"), kValues);
    CContentDatabase database;
    ASSERT_TRUE(database.Open(FileConnection(t.Win("v.mdb")).c_str(), "", "", false));
    const CTime kept(7);
    // '12' converts to 12 while letters and NULL give 80020005. Values out of a type's range give
    // 8002000A, so 300 fits 16 bits but not a byte, and 70000 fits neither. -1 read unsigned keeps
    // its bits, and '007' read as text keeps its zeros.
    const struct {
        const char* name;
        int row;
        Reader read;
        const char* expected;
    } cases[] = {
        {"42 as 32 bits", 1, [](auto& r) { return ReadField(r, "n", std::int32_t(-5)); }, "42"},
        {"42 as unsigned 32 bits", 1, [](auto& r) { return ReadField(r, "n", std::uint32_t(5)); }, "42"},
        {"42 as 16 bits", 1, [](auto& r) { return ReadField(r, "n", std::int16_t(5)); }, "42"},
        {"42 as unsigned 16 bits", 1, [](auto& r) { return ReadField(r, "n", std::uint16_t(5)); }, "42"},
        {"42 as a byte", 1, [](auto& r) { return ReadField(r, "n", BYTE(5)); }, "byte 42"},
        {"42 as a real", 1, [](auto& r) { return ReadField(r, "n", 5.0); }, "42"},
        {"42 as a boolean", 1, [](auto& r) { return ReadField(r, "n", false); }, "true"},
        {"42 by position", 1, [](auto& r) { return ReadField(r, LONG(1), std::int32_t(0)); }, "42"},
        {"position 0 is the first column", 1, [](auto& r) { return ReadField(r, LONG(0), std::int32_t(0)); }, "1"},
        {"the text 12 as 32 bits", 1, [](auto& r) { return ReadField(r, "s", std::int32_t(0)); }, "12"},
        {"letters as 32 bits", 2, [](auto& r) { return ReadField(r, "s", std::int32_t(9)); }, "error 80020005, 9"},
        {"a NULL integer", 2, [](auto& r) { return ReadField(r, "n", std::int32_t(9)); }, "error 80020005, 9"},
        {"a NULL text: emptied", 2, [](auto& r) { return ReadField(r, "r", CxWString(u"old")); },
         "error 80020005, w''"},
        {"300 as a byte", 3, [](auto& r) { return ReadField(r, "n", BYTE(9)); }, "error 8002000A, byte 9"},
        {"300 as 16 bits", 3, [](auto& r) { return ReadField(r, "n", std::int16_t(0)); }, "300"},
        {"70000 as 16 bits", 5, [](auto& r) { return ReadField(r, "n", std::int16_t(9)); }, "error 8002000A, 9"},
        {"-1 as unsigned 32 bits: the bits", 4, [](auto& r) { return ReadField(r, "n", std::uint32_t(0)); },
         "4294967295"},
        {"-1 as unsigned 16 bits: the bits", 4, [](auto& r) { return ReadField(r, "n", std::uint16_t(0)); }, "65535"},
        {"0 as a boolean", 5, [](auto& r) { return ReadField(r, "r", true); }, "false"},
        {"a real", 3, [](auto& r) { return ReadField(r, "r", 0.0); }, "-0.25"},
        {"1e300 as 32 bits", 4, [](auto& r) { return ReadField(r, "r", std::int32_t(9)); }, "error 8002000A, 9"},
        {"a wide text", 3, [](auto& r) { return ReadField(r, "s", CxWString()); }, "w'caf\xC3\xA9'"},
        {"a wide text by position", 3, [](auto& r) { return ReadField(r, LONG(2), CxWString(u"old")); },
         "w'caf\xC3\xA9'"},
        {"007 stays a text", 5, [](auto& r) { return ReadField(r, "s", CxWString()); }, "w'007'"},
        {"an empty text", 4, [](auto& r) { return ReadField(r, "s", CxWString(u"old")); }, "w''"},
        {"an 8-bit text in code page 1252", 3, [](auto& r) { return ReadField(r, "s", CString("old")); },
         "a'caf\\xE9'"},
        {"a date", 2, [&](auto& r) { return ReadField(r, "d", kept); }, "2024-03-05 14:30:00"},
        {"a NULL date leaves the time", 1, [&](auto& r) { return ReadField(r, "d", kept); }, "time kept"},
        {"a text is no date: the time is left", 1, [&](auto& r) { return ReadField(r, "s", kept); }, "time kept"},
        {"an unknown column", 1, [](auto& r) { return ReadField(r, "zz", std::int32_t(9)); }, "error 800A0CC1, 9"},
        {"an unknown column empties a text", 1, [](auto& r) { return ReadField(r, "zz", CxWString(u"old")); },
         "error 800A0CC1, w''"},
        {"a position beyond the columns", 1, [](auto& r) { return ReadField(r, LONG(5), std::int32_t(9)); },
         "error 800A0CC1, 9"},
        {"a negative position", 1, [](auto& r) { return ReadField(r, LONG(-1), std::int32_t(9)); },
         "error 800A0CC1, 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CxWString query;
        query.Format(u"SELECT * FROM t_V WHERE k = %d", c.row);
        // Each case opens its own one-row recordset and closes it afterwards, so a failed read
        // cannot affect the next case.
        CAdoRecordset* recordset = database.OpenRecordset(query);
        ASSERT_NE(recordset, nullptr);
        EXPECT_EQ(c.read(*recordset), c.expected);
        database.CloseRecordset(recordset);
    }
}

TEST(CAdoRecordset, NoRecordsetNoRow)
{
    CAdoRecordset empty;
    // A recordset that was never opened throws 80004003 for reads, writes and Find alike, and a
    // text target is still emptied.
    EXPECT_EQ(ReadField(empty, "n", std::int32_t(9)), "error 80004003, 9");
    EXPECT_EQ(ReadField(empty, LONG(0), CxWString(u"old")), "error 80004003, w''");
    EXPECT_THROW(empty.SetField(LONG(0), std::int32_t(1)), CDbError);
    EXPECT_THROW(empty.Find(u"n = 1", true, 0), CDbError);

    TestFolder t;
    MakeSqlite(t.Linux("v.mdb"), kValues);
    CContentDatabase database;
    ASSERT_TRUE(database.Open(FileConnection(t.Win("v.mdb")).c_str(), "", "", false));
    CAdoRecordset* recordset = database.OpenRecordset(u"SELECT * FROM t_V WHERE k = 1");
    ASSERT_NE(recordset, nullptr);
    // Moving past the only row leaves no current record, which gives 800A0BCD instead.
    recordset->Recordset().MoveNext();
    EXPECT_EQ(ReadField(*recordset, "n", std::int32_t(9)), "error 800A0BCD, 9");
}

TEST(CAdoRecordset, SetFieldWrites)
{
    Zone zone("Europe/Paris");
    TestFolder t;
    using Writer = std::function<void(CAdoRecordset&)>;
    // Booleans store -1 and 0. Unsigned values store their bits as signed, so 0xFFFFFFFF and
    // 0xFFFF both become -1. 8-bit text in code page 1252 is stored as UTF-8, with \x80 becoming
    // the euro sign. quote() doubles the apostrophe in it's.
    const struct {
        const char* name;
        Writer write;
        const char* column;
        const char* stored;  // sqlite3's quote() of the column
    } cases[] = {
        {"true is -1", [](auto& r) { r.SetField("n", true); }, "n", "-1"},
        {"false is 0", [](auto& r) { r.SetField(LONG(1), false); }, "n", "0"},
        {"32 bits", [](auto& r) { r.SetField("n", std::int32_t(-7)); }, "n", "-7"},
        {"unsigned 32 bits: the bits", [](auto& r) { r.SetField("n", std::uint32_t(0xFFFFFFFF)); }, "n", "-1"},
        {"16 bits", [](auto& r) { r.SetField(LONG(1), std::int16_t(-300)); }, "n", "-300"},
        {"unsigned 16 bits: the bits", [](auto& r) { r.SetField("n", std::uint16_t(0xFFFF)); }, "n", "-1"},
        {"a byte", [](auto& r) { r.SetField("n", BYTE(200)); }, "n", "200"},
        {"a real", [](auto& r) { r.SetField("r", 2.25); }, "r", "2.25"},
        {"a wide text", [](auto& r) { r.SetField("s", CxWString(u"\u20AC 5")); }, "s", "'\xE2\x82\xAC 5'"},
        {"a wide text by position", [](auto& r) { r.SetField(LONG(2), CxWString(u"it's")); }, "s", "'it''s'"},
        {"an 8-bit text in code page 1252", [](auto& r) { r.SetField(LONG(2), CString("caf\xE9 \x80")); }, "s",
         "'caf\xC3\xA9 \xE2\x82\xAC'"},
        {"an empty text", [](auto& r) { r.SetField("s", CxWString()); }, "s", "''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = t.Linux("w.mdb");
        // The file is removed and rebuilt for each case, so a write cannot carry over into the
        // next case.
        std::remove(file.c_str());
        MakeSqlite(file, kValues);
        CContentDatabase database;
        ASSERT_TRUE(database.Open(FileConnection(t.Win("w.mdb")).c_str(), "", "", false));
        CAdoRecordset* recordset = database.OpenRecordset(u"SELECT * FROM t_V WHERE k = 1");
        ASSERT_NE(recordset, nullptr);
        c.write(*recordset);
        // Update comes before Close so the written row is in the file when sqlite3 reads it.
        recordset->Recordset().Update();
        EXPECT_TRUE(database.Close());
        EXPECT_EQ(Sqlite(file, std::string("SELECT quote(") + c.column + ") FROM t_V WHERE k = 1;"),
                  std::string(c.stored) + "\n");
        // The other rows are left.
        EXPECT_EQ(Sqlite(file, "SELECT count(*) FROM t_V WHERE k > 1 AND n IS NOT 42;"), "4\n");
    }
}

TEST(CAdoRecordset, DatesRoundTripInLocalTime)
{
    // The cases are a summer and a winter time in Paris, a New York time just before the repeated
    // autumn hour, and a UTC time one second past the largest signed 32-bit time_t.
    const struct {
        const char* zone;
        CTime time;
    } cases[] = {
        {"Europe/Paris", CTime(2024, 7, 14, 14, 30, 0)},
        {"Europe/Paris", CTime(2024, 1, 31, 14, 30, 0)},
        {"America/New_York", CTime(2023, 11, 5, 0, 59, 59)},
        {"UTC", CTime(2038, 1, 19, 3, 14, 8)},
    };
    for (const auto& c : cases) {
        // The zone is set before anything is written, since the value is stored as local date and
        // time.
        Zone zone(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " " + c.time.Format("%Y-%m-%d %H:%M:%S").c_str());
        TestFolder t;
        MakeSqlite(t.Linux("d.mdb"), kValues);
        CContentDatabase database;
        ASSERT_TRUE(database.Open(FileConnection(t.Win("d.mdb")).c_str(), "", "", false));
        CAdoRecordset* recordset = database.OpenRecordset(u"SELECT * FROM t_V WHERE k = 1");
        ASSERT_NE(recordset, nullptr);
        recordset->SetField("d", c.time);
        recordset->Recordset().Update();
        // Closing and reopening reads the date back from the database instead of from the
        // recordset just written.
        database.CloseRecordset(recordset);
        recordset = database.OpenRecordset(u"SELECT d FROM t_V WHERE k = 1");
        ASSERT_NE(recordset, nullptr);
        CTime read;
        recordset->GetField(LONG(0), &read);
        // GetTime compares the exact instant, so a one-hour zone or daylight-saving slip would
        // fail here.
        EXPECT_EQ(read.GetTime(), c.time.GetTime());
        // Closing lets sqlite3 read the file; substr(0, 19) below keeps just the date and time
        // part of what it prints.
        EXPECT_TRUE(database.Close());
        // Stored as the local date and time.
        EXPECT_EQ(Sqlite(t.Linux("d.mdb"), "SELECT d FROM t_V WHERE k = 1;").substr(0, 19),
                  c.time.Format("%Y-%m-%d %H:%M:%S").c_str());
    }
}

TEST(CAdoRecordset, Find)
{
    TestFolder t;
    MakeSqlite(t.Linux("v.mdb"), kValues);
    CContentDatabase database;
    ASSERT_TRUE(database.Open(FileConnection(t.Win("v.mdb")).c_str(), "", "", false));
    CAdoRecordset* recordset = database.OpenRecordset(u"SELECT * FROM t_V");
    ASSERT_NE(recordset, nullptr);
    // The cases run in order on one recordset, so each search starts where the previous one left
    // it. LIKE takes * as its wildcard here, so 'ca*' matches row 3's text. The last case shows a
    // search that ended at BOF does not stop a later one from finding row 1.
    const struct {
        const char* name;
        const WCHAR* criteria;
        bool forward;
        LONG skip;
        bool found;
        int row;  // the row found; -1 at EOF, 0 at BOF
    } cases[] = {
        {"a number", u"n = 42", true, 0, true, 1},
        {"greater", u"n > 100", true, 0, true, 3},
        {"a text", u"s = 'ab'", true, 0, true, 2},
        {"LIKE", u"s LIKE 'ca*'", true, 0, true, 3},
        {"skipping the first row", u"k > 0", true, 1, true, 2},
        {"backward from the first row finds it", u"k = 1", false, 0, true, 1},
        {"no match forward: after the last row", u"s = 'zz'", true, 0, false, -1},
        {"no match backward: before the first row", u"s = 'zz'", false, 0, false, 0},
        {"the first row, after a search that failed", u"k >= 1", true, 0, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordset->Find(c.criteria, c.forward, c.skip), c.found);
        CDbRecordset& rows = recordset->Recordset();
        if (c.row == -1) {
            EXPECT_TRUE(rows.IsEOF());
        } else if (c.row == 0) {
            EXPECT_TRUE(rows.IsBOF());
        } else {
            std::int32_t k = 0;
            recordset->GetField("k", &k);
            EXPECT_EQ(k, c.row);
        }
    }
    // A malformed criteria and an unknown column both throw instead of answering false.
    EXPECT_THROW(recordset->Find(u"n ==", true, 0), CDbError);
    EXPECT_THROW(recordset->Find(u"zz = 1", true, 0), CDbError);
}
