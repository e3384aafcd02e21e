// Inside the database layer: one ODBC connection and the calls the
// connection and its recordsets make on it. The drivers differ in what they
// take: the SQLite and mdbtools drivers are given their texts as UTF-8
// through the narrow calls (the driver manager would narrow UTF-16 text for
// them by dropping the high byte), the PostgreSQL driver as UTF-16; values
// travel as UTF-16 (SQL_C_WCHAR) everywhere.
#pragma once

#include "Types.h"

// unixODBC's headers bring Windows types of their own, with other sizes,
// unless told that they exist: Types.h has them.
#define ALREADY_HAVE_WINDOWS_TYPE
#define SQL_API
using SQLSCHAR = signed char;
using SQLHWND = void*;
using RETCODE = short;
using CHAR = char;
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <string>
#include <vector>

#include "CDbError.h"
#include "CDbVariant.h"

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "UTF-16 travels as SQLWCHAR");

// What a driver takes and answers, set when the connection opens.
struct DbDriverTraits {
    bool narrowText = false;     // statements, names, diagnostics as UTF-8 through the narrow calls
    bool inlineValues = false;   // no "?" markers: integers written into the text, texts refused
    bool sqliteCodes = false;    // SQLSTATE HY000 with SQLite's own result code as the native error
    bool datesAsText = false;    // dates bound as "YYYY-MM-DD HH:MM:SS" texts
    bool zeroDateNull = false;   // "1900-01-00" is the driver's empty date
    bool leaksQueries = false;   // the driver keeps memory of each query it runs
    bool foldsLowerCase = false; // unquoted names are kept in lower case
    bool transactions = true;    // the driver manages transactions
    bool readOnly = false;       // nothing is written through this connection
};

// A result column.
struct DbColumn {
    std::u16string name;
    SQLSMALLINT sqlType = SQL_UNKNOWN_TYPE;
};

using DbRow = std::vector<CDbVariant>;

// UTF-8 and UTF-16 (invalid UTF-8 bytes and lone surrogates become U+FFFD).
std::string DbUtf8(const std::u16string& text);
std::u16string DbUtf16(const std::string& text);
// ASCII letters folded; the names of columns and tables compare so.
bool DbSameName(const std::u16string& a, const std::u16string& b);
// The first keyword of a statement, upper case ("SELECT", "CREATE"...).
std::u16string DbFirstKeyword(const std::u16string& statement);
// True for a statement that only reads.
bool DbReadsOnly(const std::u16string& statement);

class DbSession {
public:
    DbSession() = default;
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

    // Connects with the driver's own connection text (UTF-8 or ANSI bytes as
    // the driver reads them). source names the driver in a failure before
    // the driver answers.
    void Connect(const std::string& driverText, const DbDriverTraits& traits, const std::u16string& source);
    void Disconnect();
    bool Connected() const { return m_dbc != SQL_NULL_HDBC; }
    const DbDriverTraits& Traits() const { return m_traits; }
    const std::u16string& Source() const { return m_source; }

    void SetAutoCommit(bool on);
    void EndTransaction(bool commit);

    // A statement run with its values: the rows it gives (none for a
    // statement that returns no rows), and the count of rows it changed.
    struct Result {
        std::vector<DbColumn> columns;
        std::vector<DbRow> rows;
        long changed = -1;
    };
    Result Run(const std::u16string& statement, const std::vector<CDbVariant>& values, bool wantRows);
    // The table list of the driver (TABLE_CAT, TABLE_SCHEM, TABLE_NAME,
    // TABLE_TYPE, REMARKS).
    Result Tables();
    // The names of the primary key's columns of table, in key order; empty
    // when it has none or the driver cannot tell.
    std::vector<std::u16string> PrimaryKey(const std::u16string& table);

    // Throws the diagnostic of a failed call on handle.
    [[noreturn]] void ThrowDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc) const;
    // A failure of the layer itself.
    [[noreturn]] void Fail(HRESULT error, const char* description) const;

private:
    class Statement;
    struct BoundValues;
    CDbError Diagnostic(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc) const;
    void BindValues(Statement& stmt, const std::vector<CDbVariant>& values, BoundValues& bound);
    std::u16string InlineValues(const std::u16string& statement, const std::vector<CDbVariant>& values) const;
    void ReadResult(Statement& stmt, Result& result);
    CDbVariant ReadValue(Statement& stmt, SQLUSMALLINT column, SQLSMALLINT sqlType);

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    DbDriverTraits m_traits;
    std::u16string m_source;
    std::vector<SQLWCHAR> m_buffer;  // reused by ReadValue
};
