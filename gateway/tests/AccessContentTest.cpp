// Access files through the wrapper, read in place (never copied): opened as
// cgOpen_Database opens a Content.mdb, their user tables listed, every value
// read through GetField as mdb-export gives it, every write refused, the
// file left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CContentDatabase.h"
#include "DatabaseTestSupport.h"
#include "PathMap.h"

using namespace dbtest;

namespace {

// The fixture path under VELMORA_SOURCE_DIR, or under the current folder when that is unset; the
// error_code overload keeps weakly_canonical from throwing.
std::string AccessFile(const char* name)
{
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    std::error_code ec;
    return std::filesystem::weakly_canonical(std::string(source ? source : ".") + "/platform/tests/fixtures/access/" + name,
                                             ec)
        .string();
}

// The whole file; one that cannot be opened gives an empty string, which the test treats as a
// missing fixture.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Fields(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline drops a trailing empty field, so it is put back for a field separator: "a|" gives
    // "a" and "". A final newline ends the last line and adds no empty one.
    if (separator != '\n' && !text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// The value of the column as GetField reads it for the column's type; ""
// for a NULL (mdb-export's form), "-" for a type not compared here.
std::string ReadAsExported(CAdoRecordset& recordset, LONG column)
{
    // The column's variant type picks the GetField overload; I2, I4 and UI1 all read into a 32-bit
    // integer.
    const CDbVariant value = recordset.Recordset().GetCollect(column);
    switch (value.Type()) {
    case DBVT_NULL: return "";
    case DBVT_BSTR: {
        CxWString text;
        recordset.GetField(column, &text);
        return text.ToUTF8().c_str();
    }
    case DBVT_I2:
    case DBVT_I4:
    case DBVT_UI1: {
        std::int32_t number = 0;
        recordset.GetField(column, &number);
        return std::to_string(number);
    }
    case DBVT_BOOL: {
        bool flag = false;
        recordset.GetField(column, &flag);
        return flag ? "1" : "0";
    }
    default: return "-";
    }
}

}  // namespace

TEST(AccessContent, ReadThroughTheWrapperAndNeverWritten)
{
    // Both Jet formats get the same checks; SCOPED_TRACE names the file in each failure.
    for (const char* name : {"jet3-test.mdb", "jet4-test.mdb"}) {
        SCOPED_TRACE(name);
        const std::string path = AccessFile(name);
        // Kept to prove at the end that opening, every refused write and Close left the bytes
        // alone.
        const std::string before = FileBytes(path);
        ASSERT_FALSE(before.empty()) << "the Access fixture " << path << " is missing";

        CContentDatabase database;
        ASSERT_TRUE(database.Open(FileConnection(UnmapPath(path).c_str()).c_str(), "", "", false))
            << database.m_strError.c_str();
        // Its missing t_Identifiers cannot be made: logged, and the open stands.
        EXPECT_EQ(database.m_nError, 0u);
        EXPECT_FALSE(database.m_strError.IsEmpty());

        std::set<std::string> tables, expected;
        for (DWORD i = 0; i < database.m_TableNames.GetSize(); ++i)
            tables.insert(database.m_TableNames.GetAt(i).ToUTF8().c_str());
        // The expected names come from mdb-tables -1, one per line, with blank lines dropped.
        for (const std::string& t : Fields(Shell("mdb-tables -1 " + ShellQuote(path)), '\n'))
            if (!t.empty()) expected.insert(t);
        EXPECT_EQ(tables, expected);
        ASSERT_FALSE(tables.empty());

        for (const std::string& table : tables) {
            SCOPED_TRACE(table);
            const std::vector<std::string> lines =
                Fields(Shell("mdb-export -H -Q -d '|' " + ShellQuote(path) + " " + ShellQuote(table)), '\n');
            CxWString query;
            query.SetUTF8(("SELECT * FROM " + table).c_str());
            // -1 differs from every row count, so a count that is never written shows as a
            // mismatch.
            LONG count = -1;
            EXPECT_TRUE(database.CountQuery(query, &count));
            EXPECT_EQ(count, static_cast<LONG>(lines.size()));
            CAdoRecordset* recordset = database.OpenRecordset(query);
            // An empty table yields no recordset at all, and that is checked before the recordset
            // is required.
            if (lines.empty()) {
                EXPECT_EQ(recordset, nullptr);
                continue;
            }
            ASSERT_NE(recordset, nullptr);
            size_t row = 0;
            for (CDbRecordset& rows = recordset->Recordset(); !rows.IsEOF(); rows.MoveNext(), ++row) {
                // Stops before indexing past the exported lines when the recordset has more rows.
                ASSERT_LT(row, lines.size());
                const std::vector<std::string> fields = Fields(lines[row], '|');
                ASSERT_EQ(fields.size(), static_cast<size_t>(rows.FieldCount())) << lines[row];
                for (LONG c = 0; c < rows.FieldCount(); ++c) {
                    const std::string ours = ReadAsExported(*recordset, c);
                    // Columns of types that are not compared come back as "-" and are passed over.
                    if (ours != "-") {
                        EXPECT_EQ(ours, fields[static_cast<size_t>(c)]) << "column " << c;
                    }
                }
            }
            // Together with the check inside the loop, the row counts match both ways.
            EXPECT_EQ(row, lines.size());
            database.CloseRecordset(recordset);

            // Writes fail with 2.
            CxWString remove;
            // A DELETE runs on every table, so a refusal limited to some tables would show.
            remove.SetUTF8(("DELETE FROM " + table).c_str());
            EXPECT_FALSE(database.Execute(remove));
            EXPECT_EQ(database.m_nError, 2u);
        }
        DWORD id = 0;
        // Id allocation and creating the package tables are writes too, and they are refused the
        // same way.
        EXPECT_FALSE(database.AllocateId(1, &id));
        EXPECT_EQ(database.m_nError, 2u);
        EXPECT_FALSE(database.Execute(CContentDatabase::CREATE_PACKAGES));
        EXPECT_EQ(database.m_nError, 2u);
        EXPECT_TRUE(database.Close());
        // The comparison is byte for byte after Close, so nothing written and flushed late escapes
        // the check.
        EXPECT_TRUE(FileBytes(path) == before);
    }
}
