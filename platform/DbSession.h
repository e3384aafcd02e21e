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

#include <bit>
#include <memory>
#include <string>
#include <string_view>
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
    bool strictTypes = false;    // a column holds values of its own type only
    bool transactions = true;    // the driver manages transactions
    bool readOnly = false;       // nothing is written through this connection
};

// A result column.
struct DbColumn {
    std::u16string name;
    SQLSMALLINT sqlType = SQL_UNKNOWN_TYPE;
};

using DbRow = std::vector<CDbVariant>;

// The rows of a result, one value a column, kept in blocks of whole rows
// that double in size up to a bound: a row read is not moved again as the
// result grows, and a small result takes little.
class DbRows {
public:
    explicit DbRows(std::size_t width = 0) : m_width(width) {}
    std::size_t Width() const { return m_width; }
    std::size_t Count() const { return m_count; }
    // The row's first value (null for rows without columns).
    CDbVariant* Row(std::size_t row) { return m_width == 0 ? nullptr : Locate(row); }
    const CDbVariant* Row(std::size_t row) const { return m_width == 0 ? nullptr : const_cast<DbRows*>(this)->Locate(row); }
    // A new last row of empty values.
    CDbVariant* Append()
    {
        if (m_width == 0) {
            ++m_count;
            return nullptr;
        }
        for (std::size_t c = 0; c < m_width; ++c) Add(CDbVariant());
        return Row(m_count - 1);
    }
    // The next value of the last row, which is complete after Width() of them.
    void Add(CDbVariant value)
    {
        if (m_count == m_blockEnd && m_column == 0) {
            const std::size_t rows = BlockRows(m_blocks.size());
            m_blocks.emplace_back();
            m_blocks.back().reserve(rows * m_width);
            m_blockEnd += rows;
        }
        m_blocks.back().push_back(std::move(value));
        if (++m_column == m_width) {
            m_column = 0;
            ++m_count;
        }
    }
    void RemoveLast()
    {
        if (m_count == 0) return;
        --m_count;
        if (m_width == 0) return;
        std::vector<CDbVariant>& block = m_blocks.back();
        block.resize(block.size() - m_width);
        if (block.empty()) {
            m_blocks.pop_back();
            m_blockEnd -= BlockRows(m_blocks.size());
        }
    }

private:
    static constexpr std::size_t kFirstRows = 8;
    static constexpr std::size_t kGrowingBlocks = 11;  // 8, 16, ... 8192 rows
    static constexpr std::size_t kLastRows = kFirstRows << (kGrowingBlocks - 1);
    static constexpr std::size_t kGrowingRows = kFirstRows * ((std::size_t(1) << kGrowingBlocks) - 1);
    static std::size_t BlockRows(std::size_t block)
    {
        return block < kGrowingBlocks ? kFirstRows << block : kLastRows;
    }
    CDbVariant* Locate(std::size_t row)
    {
        std::size_t block, first;
        if (row < kGrowingRows) {
            block = static_cast<std::size_t>(std::bit_width(row / kFirstRows + 1)) - 1;
            first = kFirstRows * ((std::size_t(1) << block) - 1);
        } else {
            block = kGrowingBlocks + (row - kGrowingRows) / kLastRows;
            first = kGrowingRows + (block - kGrowingBlocks) * kLastRows;
        }
        return m_blocks[block].data() + (row - first) * m_width;
    }

    std::size_t m_width;
    std::size_t m_count = 0;     // complete rows
    std::size_t m_column = 0;    // values of the row being added
    std::size_t m_blockEnd = 0;  // the rows the blocks made can hold
    std::vector<std::vector<CDbVariant>> m_blocks;
};

// UTF-8 and UTF-16 (invalid UTF-8 bytes and lone surrogates become U+FFFD).
std::string DbUtf8(const std::u16string& text);
std::u16string DbUtf16(const std::string& text);
// ASCII letters folded; the names of columns and tables compare so.
bool DbSameName(std::u16string_view a, std::u16string_view b);
// The first keyword of a statement, upper case ("SELECT", "CREATE"...).
std::u16string DbFirstKeyword(const std::u16string& statement);
// True for a statement that only reads.
bool DbReadsOnly(const std::u16string& statement);

class DbSession {
public:
    DbSession();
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
    // Writes refused from now on; why says what made the connection read-only,
    // err is its errno.
    void SetReadOnly(const std::string& why, int err);
    // The refusal of a write: "The database is open read only", and why; the
    // last error set to its cause.
    CDbError ReadOnlyError() const;

    void SetAutoCommit(bool on);
    void EndTransaction(bool commit);

    // A statement run with its values: the rows it gives (none for a
    // statement that returns no rows), and the count of rows it changed.
    // Inside a transaction, a statement without rows run with values stays
    // prepared until the transaction ends or another statement runs: the
    // same text run again with values of the same types is not prepared
    // again (a bulk of INSERTs).
    struct Result {
        std::vector<DbColumn> columns;
        DbRows rows;  // as wide as columns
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
    // Before a call into the SQLite driver: what the VFS noted earlier is not its cause.
    void ForgetFileFault() const;
    void BindValues(Statement& stmt, const std::vector<CDbVariant>& values, BoundValues& bound);
    std::u16string InlineValues(const std::u16string& statement, const std::vector<CDbVariant>& values) const;
    void ReadResult(Statement& stmt, Result& result);
    Result RunPrepared(const std::u16string& statement, const std::vector<CDbVariant>& values);
    CDbVariant ReadValue(Statement& stmt, SQLUSMALLINT column, SQLSMALLINT sqlType);
    CDbVariant ReadNarrowValue(Statement& stmt, SQLUSMALLINT column, SQLSMALLINT sqlType);

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    DbDriverTraits m_traits;
    std::u16string m_source;
    std::string m_readOnlyWhy;
    int m_readOnlyErrno = 0;
    std::vector<SQLWCHAR> m_buffer;  // reused by ReadValue
    bool m_autoCommit = true;
    // The statement kept prepared in a transaction, its text and value types.
    std::unique_ptr<Statement> m_prepared;
    std::u16string m_preparedText;
    std::vector<WORD> m_preparedTypes;
};
