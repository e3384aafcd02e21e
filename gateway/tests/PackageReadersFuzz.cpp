// The package readers over a Content.mdb whose rows are the input: each row
// is a table byte and four values (NULL, integers of every width, reals,
// texts, blobs), inserted with SQLite's own library into the tables the
// package export makes; then cgOpen_Database, cgGetPackages,
// cgGetPackageTranslations, ReadPackageResources and BumpPackageVersions.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "CPackageList.h"
#include "CPackageResourceList.h"
#include "CPackageTranslationList.h"
#include "Coursebase.h"
#include "CoursebaseState.h"
#include "FuzzFolder.h"
#include "PackageExports.h"
#include "PathMap.h"

namespace {

// The tables as the layer makes them on SQLite.
constexpr const char* kSchema =
    "CREATE TABLE t_Identifiers (f_IdTable INTEGER CONSTRAINT x PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT(128));"
    "CREATE TABLE t_Packages (f_IdPackage INTEGER CONSTRAINT x PRIMARY KEY, f_DateLastGeneration DATETIME, "
    "f_Version INTEGER, f_IdString INTEGER);"
    "CREATE TABLE t_Translations (f_IdString INTEGER, f_IdLanguage INTEGER, f_IdDataType INTEGER, f_String TEXT, "
    "CONSTRAINT x PRIMARY KEY (f_IdString, f_IdLanguage));"
    "CREATE TABLE t_PackagesResources (f_IdPackage INTEGER, f_IdResource INTEGER, f_IdItem INTEGER, "
    "CONSTRAINT x PRIMARY KEY (f_IdPackage, f_IdResource, f_IdItem));";

// Indexed by the table byte modulo 3; OR IGNORE makes a row whose primary key repeats an earlier
// one drop without stopping the run.
const char* const kInserts[] = {
    "INSERT OR IGNORE INTO t_Packages VALUES (?, ?, ?, ?)",
    "INSERT OR IGNORE INTO t_Translations VALUES (?, ?, ?, ?)",
    "INSERT OR IGNORE INTO t_PackagesResources VALUES (?, ?, ?)",
};
// The number of placeholders in each statement of kInserts, in the same order; Bind is called once
// for each.
constexpr int kColumns[] = {4, 4, 3};

// Reads the fuzz input front to back; once it is used up every read yields zeros or empty text, so
// any input, even an empty one, can still fill whole rows.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    // Past the end it returns 0 without moving, so every later read there is zero.
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Big-endian, the first byte highest: bytes 0x12 0x34 give Bytes(2) = 0x1234, and with only
    // 0x12 left the result is 0x1200.
    std::uint64_t Bytes(int n)
    {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | Byte();
        return v;
    }
    std::string Text(std::size_t n)
    {
        // Clamps n to the bytes that remain: with 10 bytes of which 8 are read, Text(5) returns 2
        // bytes and leaves the input empty.
        n = std::min(n, m_size - std::min(m_at, m_size));
        std::string s(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return s;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A selector byte modulo 8 picks the value: 0 NULL, 1 to 3 a signed 8, 16 or 64 bit integer, 4 a
// double from 8 raw bytes, 5 and 6 a text of up to 39 bytes, 7 a blob of up to 15.
void Bind(sqlite3_stmt* statement, int column, Input& in)
{
    switch (in.Byte() % 8) {
    case 0: sqlite3_bind_null(statement, column); break;
    // The casts sign-extend, so a byte 0xFF binds -1 and bytes 0x80 0x00 in case 2 bind -32768.
    case 1: sqlite3_bind_int(statement, column, static_cast<std::int8_t>(in.Byte())); break;
    case 2: sqlite3_bind_int(statement, column, static_cast<std::int16_t>(in.Bytes(2))); break;
    case 3: sqlite3_bind_int64(statement, column, static_cast<std::int64_t>(in.Bytes(8))); break;
    case 4: {
        double v;
        const std::uint64_t bits = in.Bytes(8);
        // The bits are copied as they are, so NaNs and infinities reach the database too.
        std::memcpy(&v, &bits, sizeof v);
        sqlite3_bind_double(statement, column, v);
        break;
    }
    case 5:
    case 6: {
        const std::string text = in.Text(in.Byte() % 40);
        // SQLITE_TRANSIENT makes SQLite take its own copy, since text is destroyed at the end of
        // this case, before the statement is stepped.
        sqlite3_bind_text(statement, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const std::string blob = in.Text(in.Byte() % 16);
        sqlite3_bind_blob(statement, column, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// Builds a fresh Content.mdb with the schema and up to 64 rows; false comes from a failed open,
// schema, BEGIN or COMMIT, while a refused insert only loses its row.
bool MakeContent(const std::string& path, Input& in)
{
    // The previous input's file goes first, so no rows carry over and CREATE TABLE does not meet
    // existing tables.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // sqlite3_open can hand back a handle even when it fails, and that handle still has to be
        // closed.
        sqlite3_close(db);
        return false;
    }
    // All the rows go into one transaction, written at the single COMMIT.
    bool made = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Stops at the input's end or after 64 rows, whichever comes first; a table byte is read
    // before each row.
    for (int rows = 0; made && !in.Empty() && rows < 64; ++rows) {
        const int table = in.Byte() % 3;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, kInserts[table], -1, &statement, nullptr) != SQLITE_OK) break;
        for (int c = 1; c <= kColumns[table]; ++c) Bind(statement, c, in);
        // The step's result is not checked: a row SQLite refuses simply does not land and the next
        // row is tried.
        sqlite3_step(statement);
        sqlite3_finalize(statement);
    }
    made = made && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = FuzzFolder("packagefuzz");
    // The static runs once per process: the folder tree and a Content.ini naming discipline 1 are
    // made once, and only Content.mdb is rewritten for each input.
    static const bool tree = [&] {
        std::error_code ec;
        std::filesystem::create_directories(folder + "/D001", ec);
        FuzzPut(folder + "/Content.ini", "[001]\r\nDiscipline=1\r\nType=0\r\n", 30);
        return true;
    }();
    static_cast<void>(tree);
    Input in(data, size);
    // The first bytes choose the packages listed for the export's readers.
    CxArray<DWORD> listed;
    // Zero to three package ids, each a signed 16-bit value widened to DWORD, so bytes 0xFF 0xFF
    // list 4294967295.
    for (int n = in.Byte() % 4; n > 0; --n) listed.Add(static_cast<DWORD>(static_cast<std::int16_t>(in.Bytes(2))));
    // An input whose database cannot be made ends here, before cgOpen_Database.
    if (!MakeContent(folder + "/D001/Content.mdb", in)) return 0;

    if (cgOpen_Database(UnmapPath(folder), 0)) {
        CPackageList packages;
        CPackageTranslationList translations;
        static_cast<void>(cgGetPackages(1, &packages));
        static_cast<void>(cgGetPackageTranslations(1, &translations));
        CCoursebaseState& state = GetCoursebaseState();
        // The state's lock is held around the two calls that are handed the state itself, as the
        // tests do.
        MutexLock lock(state.m_lock);
        CPackageResourceList resources;
        static_cast<void>(ReadPackageResources(state, 1, &listed, &resources));
        static_cast<void>(BumpPackageVersions(state, 1, &listed));
    }
    // Runs whether or not cgOpen_Database succeeded.
    cgClose();
    return 0;
}
