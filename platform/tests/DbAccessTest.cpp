// Access files read in place through the mdbtools driver, with mdb-tables
// and mdb-export as the oracles. The files are never written.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>

#include "DbTestSupport.h"

namespace {

// Each test that loops over this array runs once per fixture, with the file name as its trace.
const char* const kAccessFiles[] = {"jet3-test.mdb", "jet4-test.mdb"};

// Builds the path from VELMORA_SOURCE_DIR, or from the current directory when it is unset. With an
// error_code, weakly_canonical gives an empty path on failure instead of throwing. BytesOf then
// reads nothing, and the tests' empty check reports the fixture as missing.
std::string AccessFixture(const char* name)
{
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    std::error_code ec;
    return std::filesystem::weakly_canonical(std::string(source ? source : ".") + "/platform/tests/fixtures/access/" + name,
                                             ec)
        .string();
}

// Reads the whole file. A file that cannot be opened yields an empty string.
std::string BytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// getline drops a trailing empty field, so one is added back for field separators. For example,
// "a|b|" gives a, b and "", three parts, while "x\ny\n" gives two lines.
std::vector<std::string> SplitText(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // A last empty field; a last line break ends a line.
    if (separator != '\n' && !text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// A value as mdb-export writes it: no quotes, dates as below, booleans 1 or
// 0, NULL empty.
std::string AsExported(const CDbVariant& v)
{
    // Room for the 19 characters of a date plus the terminator.
    char buf[64];
    switch (v.Type()) {
    case DBVT_NULL: return "";
    case DBVT_BOOL: return v.GetBool() ? "1" : "0";
    case DBVT_DATE: {
        DbDateParts p;
        // A date that cannot be split into parts becomes "?", so that field fails the comparison.
        if (!DbDateToParts(v.GetDate(), &p)) return "?";
        // Same layout as the -T option given to mdb-export below, for example 2004-03-07 09:05:00.
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
        return buf;
    }
    case DBVT_BSTR: return dbtest::Utf8(v.GetText());
    // Other types are converted to text, and a failed conversion gives "?".
    default: {
        CDbVariant text;
        return v.ChangeType(DBVT_BSTR, &text) == S_OK ? dbtest::Utf8(text.GetText()) : "?";
    }
    }
}

// Numbers are compared as numbers ("3.5000" is 3.5).
bool SameExported(const CDbVariant& ours, const std::string& theirs)
{
    // For these four numeric types, both sides are converted to R8 and compared by value. Export
    // text that does not convert fails the field.
    if (ours.Type() == DBVT_R8 || ours.Type() == DBVT_I2 || ours.Type() == DBVT_I4 || ours.Type() == DBVT_UI1) {
        CDbVariant number;
        if (CDbVariant::Text(dbtest::U(theirs)).ChangeType(DBVT_R8, &number) != S_OK) return false;
        CDbVariant mine;
        return ours.ChangeType(DBVT_R8, &mine) == S_OK && mine.GetR8() == number.GetR8();
    }
    return AsExported(ours) == theirs;
}

// For each fixture: open it read-only, match the user tables against mdb-tables, match every row
// and column against mdb-export, and check the bytes are unchanged after closing.
TEST(DbAccess, EveryRowReadsAsMdbExportGivesIt)
{
    for (const char* name : kAccessFiles) {
        SCOPED_TRACE(name);
        const std::string path = AccessFixture(name);
        // Read before opening, so the last check proves that reading left the file untouched.
        const std::string before = BytesOf(path);
        ASSERT_FALSE(before.empty()) << "the Access fixture " << path << " is missing";
        TestFolder scratch;

        CDbConnection connection;
        connection.Open(dbtest::FileConnection(std::string(UnmapPath(path).c_str())).c_str(), "", "");
        EXPECT_EQ(connection.Engine(), DbEngine::Access);
        EXPECT_TRUE(connection.IsReadOnly());

        // The user tables, as mdb-tables lists them.
        std::set<std::string> tables;
        auto schema = connection.OpenSchemaTables();
        // Only rows whose TABLE_TYPE is TABLE are kept. Rows of other types are left out of the
        // comparison.
        for (; !schema->IsEOF(); schema->MoveNext())
            if (schema->GetCollect(u"TABLE_TYPE").GetText() == u"TABLE")
                tables.insert(dbtest::Utf8(schema->GetCollect(u"TABLE_NAME").GetText()));
        std::set<std::string> expected;
        // With -1, mdb-tables prints one name per line, and empty lines are skipped.
        for (const std::string& t : SplitText(dbtest::RunProgram(scratch, "mdb-tables -1 " + dbtest::ShellQuoted(path)), '\n'))
            if (!t.empty()) expected.insert(t);
        EXPECT_EQ(tables, expected);
        // Two empty sets would pass the comparison above, so at least one table is required for
        // the row checks to mean anything.
        ASSERT_FALSE(tables.empty());

        for (const std::string& table : tables) {
            SCOPED_TRACE(table);
            // -H leaves out the header line, -Q the quotes, -d '|' sets the separator that
            // SplitText splits on, and -T gives the date layout that AsExported copies.
            const std::vector<std::string> lines = SplitText(
                dbtest::RunProgram(scratch, "mdb-export -H -Q -d '|' -T '%Y-%m-%d %H:%M:%S' " + dbtest::ShellQuoted(path) +
                                                " " + dbtest::ShellQuoted(table)),
                '\n');
            CDbRecordset rs;
            rs.Open(dbtest::U("SELECT * FROM " + table).c_str(), connection);
            std::size_t row = 0;
            // Row i of the recordset is paired with line i of the export, so both must list rows
            // in the same order.
            for (; !rs.IsEOF(); rs.MoveNext(), ++row) {
                // More rows than lines fails here, before lines[row] is read out of range.
                ASSERT_LT(row, lines.size());
                const std::vector<std::string> fields = SplitText(lines[row], '|');
                // A value that contains '|' splits into extra fields and fails here.
                ASSERT_EQ(fields.size(), static_cast<std::size_t>(rs.FieldCount())) << lines[row];
                for (long c = 0; c < rs.FieldCount(); ++c) {
                    const CDbVariant byOrdinal = rs.GetCollect(c);
                    EXPECT_TRUE(SameExported(byOrdinal, fields[static_cast<std::size_t>(c)]))
                        << dbtest::Utf8(rs.FieldName(c)) << ": " << dbtest::Show(byOrdinal) << " against "
                        << fields[static_cast<std::size_t>(c)];
                    // Reading a column by name must give the same value as reading it by ordinal.
                    EXPECT_EQ(rs.GetCollect(rs.FieldName(c)), byOrdinal);
                }
            }
            // Fewer rows than lines is caught here.
            EXPECT_EQ(row, lines.size());
        }
        connection.Close();
        EXPECT_EQ(BytesOf(path), before);
    }
}

// Every write statement, including CREATE and DROP, and every recordset update must fail with
// DB_E_READONLY, and the file bytes must stay the same.
TEST(DbAccess, WritesFailAndTheFileStaysAsItWas)
{
    for (const char* name : kAccessFiles) {
        SCOPED_TRACE(name);
        const std::string path = AccessFixture(name);
        const std::string before = BytesOf(path);
        ASSERT_FALSE(before.empty()) << "the Access fixture " << path << " is missing";

        CDbConnection connection;
        connection.Open(dbtest::FileConnection(std::string(UnmapPath(path).c_str())).c_str(), "", "");
        for (const char16_t* statement :
             {u"INSERT INTO Table1 (A) VALUES ('x')", u"UPDATE Table1 SET A = 'y'", u"DELETE FROM Table1",
              u"CREATE TABLE t_Identifiers (f_IdTable INTEGER CONSTRAINT x PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT(128))",
              u"DROP TABLE Table1"}) {
            SCOPED_TRACE(dbtest::Utf8(statement));
            EXPECT_EQ(dbtest::ErrorOf([&] { connection.Execute(statement); }), DB_E_READONLY);
        }
        CDbRecordset rs;
        rs.Open(u"SELECT * FROM Table1", connection);
        // A current row is needed so PutCollect has something to edit.
        ASSERT_FALSE(rs.IsEOF());
        // Writes column 0 back unchanged. Even this update must be refused.
        rs.PutCollect(0, rs.GetCollect(0));
        EXPECT_EQ(dbtest::ErrorOf([&] { rs.Update(); }), DB_E_READONLY);
        // Drops the pending edit before AddNew starts another.
        rs.CancelUpdate();
        rs.AddNew();
        EXPECT_EQ(dbtest::ErrorOf([&] { rs.Update(); }), DB_E_READONLY);
        rs.CancelUpdate();
        // A transaction has nothing to keep.
        connection.BeginTrans();
        connection.CommitTrans();
        rs.Close();
        connection.Close();
        EXPECT_EQ(BytesOf(path), before);
    }
}

// A damaged file on which the driver loops (open and the first SELECT never
// end, its memory growing) is read first by mdbtools in a child process held
// to a time and a memory limit: it is refused, naming the file, well within
// ten seconds, and the file is left as it was. The damage is one changed byte
// of the JET3 fixture's catalog; the intact fixture still opens. Zeros padded
// in sparsely buy no time: the damaged file padded to 1 GiB is refused as
// soon, and one larger than an Access file can be (2 GiB) before mdbtools
// is run at all.
TEST(DbAccess, ADamagedFileIsRefusedNotLoopedOn)
{
    const std::string fixture = BytesOf(AccessFixture("jet3-test.mdb"));
    ASSERT_FALSE(fixture.empty()) << "the Access fixture " << AccessFixture("jet3-test.mdb") << " is missing";
    struct Case {
        const char* name;
        long offset;  // -1: the fixture as it is
        unsigned char value;
        unsigned long long padTo;  // 0: not padded
        const char* refusal;       // nullptr: opens
    };
    const Case cases[] = {
        {"the intact fixture", -1, 0, 0, nullptr},
        {"a catalog byte changed: the driver loops", 100099, 0xE0, 0, "cannot be read"},
        {"that file padded sparse to 1 GiB", 100099, 0xE0, 1ull << 30, "cannot be read"},
        {"the intact fixture padded sparse to 3 GiB", -1, 0, 3ull << 30,
         "cannot be read: it is larger than an Access file can be (3221225472 bytes, 2 GiB at most; damaged?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        // A fresh copy for each case, so one case's changed byte does not carry into the next.
        std::string bytes = fixture;
        if (c.offset >= 0) {
            ASSERT_LT(static_cast<std::size_t>(c.offset), bytes.size());
            // The byte must really change, or the damaged cases would only test the intact file.
            ASSERT_NE(static_cast<unsigned char>(bytes[c.offset]), c.value);
            bytes[c.offset] = static_cast<char>(c.value);
        }
        folder.Put("Content.mdb", bytes);
        const std::string path = folder.Linux("Content.mdb");
        // resize_file fills the extension with zeros, so the file holds the fixture bytes followed
        // by zeros up to padTo.
        if (c.padTo) std::filesystem::resize_file(path, c.padTo);
        CDbConnection connection;
        // Receives the error details that the description checks below read.
        CDbError error(S_OK, u"", u"");
        // The timer covers both the open and a full read, since the damaged file can stall in
        // either one.
        const auto start = std::chrono::steady_clock::now();
        const HRESULT got = dbtest::ErrorOf(
            [&] {
                connection.Open(dbtest::FileConnection(std::string(UnmapPath(path).c_str())).c_str(), "", "");
                CDbRecordset rs;
                rs.Open(u"SELECT * FROM Table1", connection);
                while (!rs.IsEOF()) rs.MoveNext();
            },
            &error);
        // Milliseconds divided by 1000.0, giving fractional seconds.
        const auto seconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() / 1000.0;
        if (!c.refusal) {
            EXPECT_EQ(got, S_OK) << dbtest::Utf8(error.Description());
        } else {
            EXPECT_EQ(got, DB_E_FAIL);
            const std::string description = dbtest::Utf8(error.Description());
            // The description must name the file by the same path that was opened.
            EXPECT_NE(description.find(path), std::string::npos) << description;
            EXPECT_NE(description.find(c.refusal), std::string::npos) << description;
            // A refused open leaves the connection closed.
            EXPECT_EQ(connection.State(), DB_STATE_CLOSED);
        }
        // The limit applies to the intact case as well.
        EXPECT_LT(seconds, 10.0);
        connection.Close();
        // Nothing is created in the folder beside the file.
        EXPECT_EQ(folder.List(), std::vector<std::string>{"Content.mdb"});
        // The file as it was: its bytes, then (padded) only zeros, never read whole here.
        std::ifstream in(path, std::ios::binary);
        // Only the fixture's length is read back, so the 3 GiB padded file is never loaded whole.
        std::string head(bytes.size(), '\0');
        in.read(head.data(), std::streamsize(head.size()));
        EXPECT_EQ(head, bytes);
        // The size shows the padding was neither cut nor grown: padTo when padded, otherwise the
        // fixture's size.
        EXPECT_EQ(std::filesystem::file_size(path), c.padTo ? c.padTo : bytes.size());
    }
}

// The driver has no markers: integers are written into the statement, texts
// refused.
TEST(DbAccess, IntegerValuesAreWrittenIntoTheStatement)
{
    const std::string path = AccessFixture("jet4-test.mdb");
    ASSERT_FALSE(BytesOf(path).empty()) << "the Access fixture " << path << " is missing";
    CDbConnection connection;
    connection.Open(dbtest::FileConnection(std::string(UnmapPath(path).c_str())).c_str(), "", "");
    struct Case {
        const char16_t* query;
        std::vector<CDbVariant> values;
        HRESULT error;
        const char* data;  // the Data column of the first row
    };
    const Case cases[] = {
        {u"SELECT * FROM Table1 WHERE ID = ?", {CDbVariant::I4(2)}, S_OK, "Two"},
        {u"SELECT * FROM Table1 WHERE ID = ?", {CDbVariant::I2(3)}, S_OK, "Three"},
        {u"SELECT * FROM Table1 WHERE Data = 'One' AND ID = ?", {CDbVariant::UI1(1)}, S_OK, "One"},
        {u"SELECT * FROM Table1 WHERE Data = '?'", {}, S_OK, nullptr},
        {u"SELECT * FROM Table1 WHERE Data = ?", {CDbVariant::Text(u"Two")}, DB_E_FAIL, nullptr},
        {u"SELECT * FROM Table1 WHERE ID = ?", {CDbVariant::R8(2)}, DB_E_FAIL, nullptr},
        {u"SELECT * FROM Table1 WHERE ID = ?", {}, DB_E_FAIL, nullptr},
        {u"SELECT * FROM Table1 WHERE ID = ?", {CDbVariant::I4(1), CDbVariant::I4(2)}, DB_E_FAIL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dbtest::Utf8(c.query));
        CDbRecordset rs;
        // Each marker needs exactly one integer value. Text, R8, a missing value or an extra value
        // must fail.
        EXPECT_EQ(dbtest::ErrorOf([&] { rs.Open(c.query, connection, c.values); }), c.error);
        if (c.error != S_OK) continue;
        // A quoted '?' is literal text, not a marker, so the query runs with no values and must
        // return no row.
        if (!c.data) {
            EXPECT_TRUE(rs.IsEOF());
            continue;
        }
        ASSERT_FALSE(rs.IsEOF());
        // Looked up as "data" while the query says Data, so this lookup must match the column
        // whatever the case.
        EXPECT_EQ(dbtest::Show(rs.GetCollect(u"data")), std::string("BSTR:") + c.data);
        // Each matching ID selects exactly one row.
        EXPECT_EQ(rs.RecordCount(), 1);
    }
}

}  // namespace
