/*
 * Runs SQL through ODBC on one connection: Connect allocates the environment and connection
 * handles, and Run executes a statement directly or, when it carries values inside a manual
 * transaction, through one cached prepared statement. Tables, PrimaryKey and ReadResult read
 * catalogs and result sets. Values go in bound by address from a BoundValues block or written into
 * the text by InlineValues, and come back as text typed by the column's declared SQL type.
 * Failures checked through Statement::Check or ThrowDiagnostic become a CDbError built by
 * Diagnostic. The DbDriverTraits given to Connect choose narrow or wide calls and each
 * driver-specific behaviour, and the cached prepared statement is dropped by any other statement,
 * by SetAutoCommit, EndTransaction and Disconnect.
 */
#include "DbSession.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "CodePage.h"
#include "FailureCause.h"
#include "SqliteVfs.h"
#include "Win32Error.h"

// The leak checker's switch, present in a sanitizer build only.
extern "C" void __lsan_disable() __attribute__((weak));
// Declared weak, so each address is null unless the leak checker's runtime is linked in, and
// DriverLeaks tests them before calling.
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

// Memory a driver keeps for good is not this program's leak.
class DriverLeaks {
public:
    // Switches leak checking off for the object's lifetime only when leaks are expected and both
    // functions exist; the destructor switches it back on only if this constructor switched it
    // off.
    explicit DriverLeaks(bool expected) : m_on(expected && __lsan_disable && __lsan_enable)
    {
        if (m_on) __lsan_disable();
    }
    ~DriverLeaks()
    {
        if (m_on) __lsan_enable();
    }
    DriverLeaks(const DriverLeaks&) = delete;
    DriverLeaks& operator=(const DriverLeaks&) = delete;

private:
    // Whether this object called __lsan_disable and so owes the matching __lsan_enable.
    bool m_on;
};

// ODBC's two success codes; SQL_NO_DATA counts as a failure here, and Statement::Check lets it
// through separately.
bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Lower-cases ASCII letters only; every other code unit is returned unchanged, so names are
// compared case-insensitively in ASCII alone.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Letters, digits and underscore make up a keyword or identifier for DbFirstKeyword and the INTO
// search.
bool IsWordChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The position after the blanks and comments at i.
std::size_t SkipBlanks(const std::u16string& s, std::size_t i)
{
    while (i < s.size()) {
        const char16_t c = s[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'(') {
            ++i;
        } else if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
            while (i < s.size() && s[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            const std::size_t end = s.find(u"*/", i + 2);
            i = end == std::u16string::npos ? s.size() : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// Accepts only ASCII digits with an optional leading minus; at most 20 characters fits the longest
// int64, "-9223372036854775808", and also keeps the 24-byte buffer from overflowing.
bool ParseInteger(const std::u16string& text, std::int64_t* value)
{
    if (text.empty() || text.size() > 20) return false;
    char ascii[24];
    std::size_t n = 0;
    for (char16_t c : text) {
        if (!((c >= u'0' && c <= u'9') || (c == u'-' && n == 0))) return false;
        ascii[n++] = static_cast<char>(c);
    }
    // from_chars reports a value beyond int64 as an error, so such text is not an integer here and
    // TypedValue goes on to read it as a real.
    const auto [ptr, ec] = std::from_chars(ascii, ascii + n, *value);
    return ec == std::errc() && ptr == ascii + n;
}

// Picks the narrowest variant the declared type allows: 200 in a TINYINT column gives UI1, 300
// there gives I4, and 5000000000 in any integer column gives R8 because it exceeds INT32_MAX.
CDbVariant IntegerOf(std::int64_t v, SQLSMALLINT sqlType)
{
    if (sqlType == SQL_TINYINT && v >= 0 && v <= 255) return CDbVariant::UI1(static_cast<BYTE>(v));
    if (sqlType == SQL_SMALLINT && v >= -32768 && v <= 32767) return CDbVariant::I2(static_cast<std::int16_t>(v));
    if (v >= INT32_MIN && v <= INT32_MAX) return CDbVariant::I4(static_cast<std::int32_t>(v));
    return CDbVariant::R8(static_cast<double>(v));
}

// A value read as text, as the type the column declares; a value the
// declared type cannot hold (SQLite keeps what it is given) stays a number
// or a text.
CDbVariant TypedValue(std::u16string text, SQLSMALLINT sqlType, bool zeroDateNull)
{
    // Each case tries the conversion its type names and falls back to the text itself, so a value
    // never fails to read.
    switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
        std::int64_t v;
        // Integer text is parsed exactly first; text such as "2.5" in an integer column then
        // becomes a real, and text such as "abc" stays text.
        if (ParseInteger(text, &v)) return IntegerOf(v, sqlType);
        CDbVariant real;
        if (CDbVariant::Text(text).ChangeType(DBVT_R8, &real) == S_OK) return real;
        return CDbVariant::Text(std::move(text));
    }
    case SQL_BIT: {
        CDbVariant b;
        if (CDbVariant::Text(text).ChangeType(DBVT_BOOL, &b) == S_OK) return b;
        return CDbVariant::Text(std::move(text));
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL: {
        CDbVariant real;
        if (CDbVariant::Text(text).ChangeType(DBVT_R8, &real) == S_OK) return real;
        return CDbVariant::Text(std::move(text));
    }
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIME: {
        // With zeroDateNull, a date whose first ten characters are "1900-01-00" reads as NULL
        // instead of being converted.
        if (zeroDateNull && text.compare(0, 10, u"1900-01-00") == 0) return CDbVariant::Null();
        CDbVariant date;
        if (CDbVariant::Text(text).ChangeType(DBVT_DATE, &date) == S_OK) return date;
        return CDbVariant::Text(std::move(text));
    }
    default: return CDbVariant::Text(std::move(text));
    }
}

// Widens each byte to one UTF-16 unit, so only ASCII text such as the fixed messages and formatted
// numbers here keeps its meaning.
std::u16string Ascii(const char* text)
{
    std::u16string out;
    for (; *text; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return out;
}

}  // namespace

// Walks the UTF-16 text one code point at a time, NextCodePoint advancing i past one or two units,
// and appends each as UTF-8; reserving the UTF-16 length is only a first guess.
std::string DbUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) AppendUtf8(out, NextCodePoint(text.data(), text.size(), i));
    return out;
}

// Decodes UTF-8 into UTF-16; any byte that does not start a complete, valid sequence becomes
// U+FFFD and consumes just that one byte, so decoding resumes at the next byte.
std::u16string DbUtf16(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xF4) {
            const std::size_t need = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t v = c & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            std::size_t k = 1;
            // Stops early at the end of the input or at a byte that is not 10xxxxxx; k then stays
            // below need and the lead byte alone is replaced.
            for (; k < need && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) v = (v << 6) | (s[i + k] & 0x3F);
            // Rejects overlong three- and four-byte forms, values above U+10FFFF and encoded
            // surrogates.
            if (k == need && !(need == 3 && v < 0x800) && !(need == 4 && (v < 0x10000 || v > 0x10FFFF)) &&
                !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
                len = need;
            }
        }
        i += len;
        // Code points above the BMP become a surrogate pair: U+1F600 gives 0xF600, then 0xD800 +
        // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// Equal only at equal lengths and with every unit equal after ASCII folding; non-ASCII letters
// must match exactly.
bool DbSameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// Returns the first run of word characters after blanks, comments and parentheses, upper-cased: "
// -- note\n(select x" gives "SELECT"; a statement starting with any other character gives an empty
// string.
std::u16string DbFirstKeyword(const std::u16string& statement)
{
    std::size_t i = SkipBlanks(statement, 0);
    std::u16string word;
    for (; i < statement.size() && IsWordChar(statement[i]); ++i) {
        const char16_t c = statement[i];
        word += c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    }
    return word;
}

// True only for a SELECT with no unquoted standalone INTO: "SELECT a INTO t FROM b" gives false,
// while "SELECT 'into'" and "SELECT intox" give true.
bool DbReadsOnly(const std::u16string& statement)
{
    if (DbFirstKeyword(statement) != u"SELECT") return false;
    // "SELECT ... INTO t" makes a table.
    char16_t quote = 0;
    // Quoted text and bracketed names are skipped up to their closing character, so an INTO inside
    // them is not counted.
    for (std::size_t i = 0; i < statement.size(); ++i) {
        const char16_t c = statement[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u'[') {
            quote = u']';
        } else if ((c == u'i' || c == u'I') && (i == 0 || !IsWordChar(statement[i - 1])) && i + 4 <= statement.size() &&
                   DbSameName(statement.substr(i, 4), u"into") &&
                   (i + 4 == statement.size() || !IsWordChar(statement[i + 4]))) {
            return false;
        }
    }
    return true;
}

// A statement handle, freed when it goes.
class DbSession::Statement {
public:
    // Allocates the statement on the session's connection; on failure the diagnostic comes from
    // the connection handle, since there is no statement handle to ask.
    explicit Statement(DbSession& session) : m_session(session)
    {
        const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, session.m_dbc, &m_stmt);
        if (!Succeeded(rc)) {
            m_stmt = SQL_NULL_HSTMT;
            session.ThrowDiagnostic(SQL_HANDLE_DBC, session.m_dbc, rc);
        }
    }
    ~Statement()
    {
        // Frees the statement handle, which also drops its bindings, cursor and prepared text.
        if (m_stmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    SQLHSTMT Handle() const { return m_stmt; }
    // Throws the statement's diagnostic for a failed rc.
    SQLRETURN Check(SQLRETURN rc) const
    {
        // SQL_NO_DATA is returned instead of thrown so fetch and read loops can test for the end
        // of data.
        if (!Succeeded(rc) && rc != SQL_NO_DATA) m_session.ThrowDiagnostic(SQL_HANDLE_STMT, m_stmt, rc);
        return rc;
    }

private:
    // The session whose traits, diagnostics and connection the statement uses; it must outlive the
    // statement.
    DbSession& m_session;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

// Storage that bound parameters point to: ODBC reads each bound address when the statement
// executes, so this block must live until SQLExecute or SQLExecDirect returns, and each vector is
// sized before any binding so no element moves.
struct DbSession::BoundValues {
    std::vector<std::u16string> texts;
    std::vector<SQL_TIMESTAMP_STRUCT> dates;
    std::vector<SQLINTEGER> integers;
    std::vector<SQLSMALLINT> shorts;
    std::vector<double> reals;
    // Byte lengths of bound texts, or SQL_NULL_DATA for a NULL; the driver reads these through the
    // indicator pointers.
    std::vector<SQLLEN> lengths;
};

DbSession::DbSession() = default;

// Frees the statement cache and both handles before the session goes.
DbSession::~DbSession() { Disconnect(); }

// Any earlier connection is closed first and per-connection state is reset before new handles are
// allocated.
void DbSession::Connect(const std::string& driverText, const DbDriverTraits& traits, const std::u16string& source)
{
    Disconnect();
    m_traits = traits;
    m_source = source;
    m_readOnlyWhy.clear();
    m_readOnlyErrno = 0;
    ForgetFileFault();
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    // Fail throws, so nothing after this runs when no environment is allocated; a failed
    // connection handle frees the environment first.
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) Fail(DB_E_OUTOFMEMORY, "No ODBC environment");
    // Declares ODBC 3 behaviour, which SQLSTATE classes such as "42" and "23" and SQLEndTran
    // assume.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        Fail(DB_E_OUTOFMEMORY, "No ODBC connection handle");
    }
    // The login timeout, in seconds, for the connect below.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
    SQLRETURN rc;
    // One connect at a time: the PostgreSQL driver switches the process's
    // locale while it connects, and two connects at once read a locale name
    // the other has freed.
    static std::mutex connecting;
    // Held for the rest of Connect, so concurrent sessions connect one after another.
    const std::lock_guard<std::mutex> lock(connecting);
    // The connection string is copied because the connect call takes a non-const pointer; a wide
    // driver gets it decoded from UTF-8.
    if (traits.narrowText) {
        std::string text = driverText;
        rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0, nullptr,
                              SQL_DRIVER_NOPROMPT);
    } else {
        std::u16string text = DbUtf16(driverText);
        rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS, nullptr, 0, nullptr,
                               SQL_DRIVER_NOPROMPT);
    }
    if (!Succeeded(rc)) {
        // The diagnostic lives on the connection handle, so it is read before the handles are
        // freed.
        const CDbError error = Diagnostic(SQL_HANDLE_DBC, dbc, rc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw error;
    }
    // The handles belong to the session only once the connect has succeeded; before that, each
    // failure path frees its own.
    m_env = env;
    m_dbc = dbc;
    // The driver's own name, when it gives one, is the source of its failures.
    SQLWCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (traits.narrowText) {
        SQLCHAR narrow[256] = {};
        // SQLGetInfoW takes its buffer length in bytes, hence sizeof name and not the count of
        // characters.
        if (Succeeded(SQLGetInfo(dbc, SQL_DRIVER_NAME, narrow, sizeof narrow, &length)) && narrow[0])
            m_source = DbUtf16(reinterpret_cast<const char*>(narrow));
    } else if (Succeeded(SQLGetInfoW(dbc, SQL_DRIVER_NAME, name, sizeof name, &length)) && name[0]) {
        m_source.assign(reinterpret_cast<const char16_t*>(name));
    }
}

// Marks the session read only and keeps the reason and errno for ReadOnlyError.
void DbSession::SetReadOnly(const std::string& why, int err)
{
    m_traits.readOnly = true;
    m_readOnlyWhy = why;
    m_readOnlyErrno = err;
}

// Sets the thread's last error from the stored errno when there is one; the message is "The
// database is open read only", with ": " and the reason appended when a reason was given.
CDbError DbSession::ReadOnlyError() const
{
    if (m_readOnlyErrno) SetLastError(Win32ErrorFromErrno(m_readOnlyErrno));
    return CDbError(DB_E_READONLY, m_source,
                    DbUtf16("The database is open read only" + (m_readOnlyWhy.empty() ? std::string() : ": " + m_readOnlyWhy)));
}

void DbSession::Disconnect()
{
    // The prepared statement belongs to the connection, so it is freed before the connection
    // handle.
    m_prepared.reset();
    // A fresh connection starts in ODBC's autocommit mode, and RunPrepared is chosen only while
    // this is false.
    m_autoCommit = true;
    // Each handle is nulled once freed, so a second call, as from the destructor after an explicit
    // Disconnect, frees nothing twice.
    if (m_dbc != SQL_NULL_HDBC) {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = SQL_NULL_HDBC;
    }
    if (m_env != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        m_env = SQL_NULL_HENV;
    }
}

// The flag changes only after the driver accepts the new mode; on failure it keeps the old value
// and the diagnostic is thrown.
void DbSession::SetAutoCommit(bool on)
{
    m_prepared.reset();
    ForgetFileFault();
    const SQLRETURN rc = SQLSetConnectAttr(
        m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
    if (!Succeeded(rc)) ThrowDiagnostic(SQL_HANDLE_DBC, m_dbc, rc);
    m_autoCommit = on;
}

void DbSession::EndTransaction(bool commit)
{
    // No statement of the transaction is left open when it ends.
    m_prepared.reset();
    ForgetFileFault();
    // Commits or rolls back on the connection handle; the transaction's statements were already
    // freed above.
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (!Succeeded(rc)) ThrowDiagnostic(SQL_HANDLE_DBC, m_dbc, rc);
}

// Builds an error from the first diagnostic record only; a message longer than the first buffer is
// read again into one sized from the length the driver reports.
CDbError DbSession::Diagnostic(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc) const
{
    std::string state;
    std::u16string message;
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    bool found = false;
    if (m_traits.narrowText) {
        SQLCHAR sqlState[6] = {};
        std::string text(1024, '\0');
        SQLRETURN got = SQLGetDiagRec(handleType, handle, 1, sqlState, &native, reinterpret_cast<SQLCHAR*>(text.data()),
                                      static_cast<SQLSMALLINT>(text.size()), &length);
        // SQL_SUCCESS_WITH_INFO with a length at or beyond the buffer means the message was cut;
        // one extra place holds the terminator.
        if (got == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
            text.assign(static_cast<std::size_t>(length) + 1, '\0');
            got = SQLGetDiagRec(handleType, handle, 1, sqlState, &native, reinterpret_cast<SQLCHAR*>(text.data()),
                                static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (Succeeded(got)) {
            found = true;
            state.assign(reinterpret_cast<const char*>(sqlState));
            text.resize(std::strlen(text.c_str()));
            message = DbUtf16(text);
        }
    } else {
        SQLWCHAR sqlState[6] = {};
        std::vector<SQLWCHAR> text(1024);
        SQLRETURN got = SQLGetDiagRecW(handleType, handle, 1, sqlState, &native, text.data(),
                                       static_cast<SQLSMALLINT>(text.size()), &length);
        if (got == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
            text.assign(static_cast<std::size_t>(length) + 1, 0);
            got = SQLGetDiagRecW(handleType, handle, 1, sqlState, &native, text.data(),
                                 static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (Succeeded(got)) {
            found = true;
            // A SQLSTATE has five characters; a non-ASCII unit becomes '?' so the state stays
            // plain ASCII.
            for (int i = 0; i < 5 && sqlState[i]; ++i) state += static_cast<char>(sqlState[i] < 128 ? sqlState[i] : '?');
            for (std::size_t i = 0; i < text.size() && text[i]; ++i) message += static_cast<char16_t>(text[i]);
        }
    }
    // Drivers often end messages with a newline or space; these are trimmed before the VFS detail
    // is appended.
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' '))
        message.pop_back();
    // A failure with no diagnostic record still gets a message, naming the ODBC return code.
    if (!found) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "The driver failed (result %d) without a diagnostic", static_cast<int>(rc));
        message = Ascii(buf);
    }
    HRESULT error = DB_E_FAIL;
    // SQLSTATE class "42" is a syntax or access rule error and class "23" an integrity constraint
    // violation; SQLite's driver reports its own failures under "HY000" with the SQLite code as
    // the native error.
    if (state.compare(0, 2, "42") == 0) error = DB_E_SYNTAX;
    else if (state.compare(0, 2, "23") == 0) error = DB_E_INTEGRITY;
    else if (m_traits.sqliteCodes && state == "HY000") {
        // SQLite's primary result code: SQLITE_ERROR, SQLITE_CONSTRAINT, SQLITE_READONLY.
        switch (native & 0xFF) {
        case 1: error = DB_E_SYNTAX; break;
        case 19: error = DB_E_INTEGRITY; break;
        case 8: error = DB_E_READONLY; break;
        default: break;
        }
    }
    // SQLite's driver tells no errno, and after a failed read-write open the
    // cause of its read-only retry: the file and cause the VFS noted.
    if (m_traits.sqliteCodes) {
        // The fault is taken, so a later diagnostic does not report it again.
        const SqliteFileFault fault = TakeSqliteFileFault();
        if (fault.error) {
            message += DbUtf16(": " + fault.file + ": " + DescribeErrno(fault.error));
            // Sets the thread's last error from the errno and file the VFS noted, beside the errno
            // text appended to the message.
            SetLastError(Win32ErrorFromErrno(fault.error, fault.file));
        }
    }
    return CDbError(error, m_source, std::move(message), std::move(state));
}

void DbSession::ForgetFileFault() const
{
    // Drops any fault the VFS noted earlier, so the fault a later Diagnostic takes comes from this
    // operation.
    if (m_traits.sqliteCodes) static_cast<void>(TakeSqliteFileFault());
}

void DbSession::ThrowDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc) const
{
    throw Diagnostic(handleType, handle, rc);
}

// Throws; callers rely on it never returning.
void DbSession::Fail(HRESULT error, const char* description) const { throw CDbError(error, m_source, Ascii(description)); }

// Binds each value by address into bound; values are numbered from 1, and the statement must run
// while bound still exists.
void DbSession::BindValues(Statement& stmt, const std::vector<CDbVariant>& values, BoundValues& bound)
{
    const std::size_t n = values.size();
    // The limit keeps every parameter number within the signed 16-bit range ODBC uses for counts
    // of parameters.
    if (n > 32767) Fail(DB_E_FAIL, "Too many values for one statement");
    bound.texts.resize(n);
    bound.dates.resize(n);
    bound.integers.resize(n);
    bound.shorts.resize(n);
    bound.reals.resize(n);
    // Reset to 0 so a value bound without an indicator leaves no stale length behind.
    bound.lengths.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const CDbVariant& v = values[i];
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc = SQL_SUCCESS;
        switch (v.Type()) {
        case DBVT_I2:
            bound.shorts[i] = v.GetI2();
            rc = SQLBindParameter(stmt.Handle(), number, SQL_PARAM_INPUT, SQL_C_SSHORT, SQL_SMALLINT, 5, 0,
                                  &bound.shorts[i], 0, nullptr);
            break;
        case DBVT_I4:
        case DBVT_UI1:
        case DBVT_BOOL:
            // UI1 widens to a signed integer, and a Boolean is written as -1 for true and 0 for
            // false.
            bound.integers[i] = v.Type() == DBVT_I4 ? v.GetI4() : v.Type() == DBVT_UI1 ? v.GetUI1() : (v.GetBool() ? -1 : 0);
            rc = SQLBindParameter(stmt.Handle(), number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0,
                                  &bound.integers[i], 0, nullptr);
            break;
        case DBVT_R8:
            bound.reals[i] = v.GetR8();
            rc = SQLBindParameter(stmt.Handle(), number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                  &bound.reals[i], 0, nullptr);
            break;
        case DBVT_DATE: {
            DbDateParts p;
            // A date that cannot be split into parts fails the whole binding with an overflow
            // error.
            if (!DbDateToParts(v.GetDate(), &p)) Fail(DB_E_OVERFLOW, "A date out of range");
            if (m_traits.datesAsText) {
                // SQLite's own form of a date and time; the driver would add ".000".
                char text[32];
                std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                              p.minute, p.second);
                bound.texts[i] = Ascii(text);
                // ODBC lengths are in bytes, so 19 characters give 38.
                bound.lengths[i] = static_cast<SQLLEN>(bound.texts[i].size() * sizeof(SQLWCHAR));
                rc = SQLBindParameter(stmt.Handle(), number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                      bound.texts[i].size(), 0, bound.texts[i].data(), bound.lengths[i],
                                      &bound.lengths[i]);
                break;
            }
            // Without datesAsText the date goes as an ODBC timestamp with no fractional seconds.
            SQL_TIMESTAMP_STRUCT& ts = bound.dates[i];
            ts.year = static_cast<SQLSMALLINT>(p.year);
            ts.month = static_cast<SQLUSMALLINT>(p.month);
            ts.day = static_cast<SQLUSMALLINT>(p.day);
            ts.hour = static_cast<SQLUSMALLINT>(p.hour);
            ts.minute = static_cast<SQLUSMALLINT>(p.minute);
            ts.second = static_cast<SQLUSMALLINT>(p.second);
            ts.fraction = 0;
            rc = SQLBindParameter(stmt.Handle(), number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                  &ts, sizeof ts, nullptr);
            break;
        }
        case DBVT_BSTR: {
            bound.texts[i] = v.GetText();
            const std::size_t chars = bound.texts[i].size();
            bound.lengths[i] = static_cast<SQLLEN>(chars * sizeof(SQLWCHAR));
            // Texts over 4000 characters go as long text; the column size is at least 1, so an
            // empty text still declares a size.
            rc = SQLBindParameter(stmt.Handle(), number, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                  chars > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR, std::max<SQLULEN>(chars, 1), 0,
                                  bound.texts[i].data(), bound.lengths[i], &bound.lengths[i]);
            break;
        }
        default:
            // Any other type, NULL or empty among them, is bound as a NULL through the
            // SQL_NULL_DATA indicator.
            bound.lengths[i] = SQL_NULL_DATA;
            rc = SQLBindParameter(stmt.Handle(), number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                  &bound.lengths[i]);
            break;
        }
        // Each binding is checked at once, so a failure names the statement's diagnostic for that
        // value.
        stmt.Check(rc);
    }
}

// For drivers that take no parameters: each unquoted '?' is replaced by the next value as a
// literal, so "a = ? AND b = '?'" with the value 5 gives "a = 5 AND b = '?'"; the count of markers
// must equal the count of values.
std::u16string DbSession::InlineValues(const std::u16string& statement, const std::vector<CDbVariant>& values) const
{
    std::u16string out;
    std::size_t next = 0;
    char16_t quote = 0;
    for (const char16_t c : statement) {
        // Inside quotes, a closing quote of the same kind ends the quote, and everything else, '?'
        // included, is copied as it is.
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') quote = c;
        else if (c == u'[') quote = u']';
        if (c != u'?') {
            out += c;
            continue;
        }
        if (next >= values.size()) Fail(DB_E_FAIL, "More markers than values");
        const CDbVariant& v = values[next++];
        char buf[32];
        switch (v.Type()) {
        case DBVT_I2:
        case DBVT_I4:
        case DBVT_UI1:
            std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v.Type() == DBVT_UI1 ? v.GetUI1() : v.GetI4()));
            break;
        case DBVT_BOOL: std::snprintf(buf, sizeof buf, "%d", v.GetBool() ? -1 : 0); break;
        case DBVT_NULL:
        case DBVT_EMPTY: std::snprintf(buf, sizeof buf, "NULL"); break;
        // Texts, reals and dates cannot be written here, so the statement fails instead of being
        // sent.
        default: Fail(DB_E_FAIL, "This driver takes only integer values in a statement");
        }
        out += Ascii(buf);
    }
    if (next != values.size()) Fail(DB_E_FAIL, "More values than markers");
    return out;
}

// Executes one statement; rows are read only when wantRows, and result.changed keeps its default
// when the driver gives no row count.
DbSession::Result DbSession::Run(const std::u16string& statement, const std::vector<CDbVariant>& values, bool wantRows)
{
    if (!Connected()) Fail(DB_E_FAIL, "The connection is closed");
    ForgetFileFault();
    // Statements without rows that carry values, inside a manual transaction, reuse one prepared
    // statement, which serves runs of the same insert or update; inlining drivers never prepare.
    if (!wantRows && !values.empty() && !m_traits.inlineValues && !m_autoCommit) return RunPrepared(statement, values);
    // Any other statement ends a run of the prepared one.
    m_prepared.reset();
    Statement stmt(*this);
    BoundValues bound;
    std::u16string text = statement;
    if (m_traits.inlineValues) text = InlineValues(statement, values);
    else BindValues(stmt, values, bound);
    // mdbtools' SQL parser never frees the terms of a WHERE.
    DriverLeaks leaks(m_traits.leaksQueries);
    if (m_traits.narrowText) {
        std::string narrow = DbUtf8(text);
        // The length is passed explicitly, in bytes for narrow text and in characters for wide
        // text, instead of relying on a terminator.
        stmt.Check(SQLExecDirect(stmt.Handle(), reinterpret_cast<SQLCHAR*>(narrow.data()), static_cast<SQLINTEGER>(narrow.size())));
    } else {
        stmt.Check(SQLExecDirectW(stmt.Handle(), reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size())));
    }
    Result result;
    SQLLEN changed = -1;
    if (Succeeded(SQLRowCount(stmt.Handle(), &changed))) result.changed = static_cast<long>(changed);
    if (wantRows) ReadResult(stmt, result);
    return result;
}

// Prepares again only when the text or the sequence of value types differs from the cached
// statement; matching calls only rebind and execute.
DbSession::Result DbSession::RunPrepared(const std::u16string& statement, const std::vector<CDbVariant>& values)
{
    std::vector<WORD> types;
    types.reserve(values.size());
    for (const CDbVariant& v : values) types.push_back(v.Type());
    if (!m_prepared || m_preparedText != statement || m_preparedTypes != types) {
        m_prepared.reset();
        auto stmt = std::make_unique<Statement>(*this);
        if (m_traits.narrowText) {
            std::string narrow = DbUtf8(statement);
            stmt->Check(SQLPrepare(stmt->Handle(), reinterpret_cast<SQLCHAR*>(narrow.data()),
                                   static_cast<SQLINTEGER>(narrow.size())));
        } else {
            std::u16string wide = statement;
            stmt->Check(SQLPrepareW(stmt->Handle(), reinterpret_cast<SQLWCHAR*>(wide.data()),
                                    static_cast<SQLINTEGER>(wide.size())));
        }
        m_prepared = std::move(stmt);
        m_preparedText = statement;
        m_preparedTypes = std::move(types);
    }
    try {
        Statement& stmt = *m_prepared;
        BoundValues bound;
        BindValues(stmt, values, bound);
        stmt.Check(SQLExecute(stmt.Handle()));
        Result result;
        SQLLEN changed = -1;
        if (Succeeded(SQLRowCount(stmt.Handle(), &changed))) result.changed = static_cast<long>(changed);
        // Closes any cursor but keeps the statement prepared for the next call.
        SQLFreeStmt(stmt.Handle(), SQL_CLOSE);
        return result;
    } catch (...) {
        m_prepared.reset();
        throw;
    }
}

// Lists every table the driver reports, with no catalog, schema, name or type filter.
DbSession::Result DbSession::Tables()
{
    if (!Connected()) Fail(DB_E_FAIL, "The connection is closed");
    ForgetFileFault();
    Statement stmt(*this);
    if (m_traits.narrowText) stmt.Check(SQLTables(stmt.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
    else stmt.Check(SQLTablesW(stmt.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
    Result result;
    ReadResult(stmt, result);
    // Columns 2 and 3 are the ODBC catalog's TABLE_NAME and TABLE_TYPE; names beginning "sqlite_"
    // in any ASCII case are retyped as SYSTEM TABLE.
    if (m_traits.sqliteCodes && result.columns.size() >= 4) {
        // SQLite's own tables.
        for (std::size_t r = 0; r < result.rows.Count(); ++r) {
            CDbVariant* row = result.rows.Row(r);
            if (row[2].Type() == DBVT_BSTR && DbSameName(row[2].GetText().substr(0, 7), u"sqlite_"))
                row[3] = CDbVariant::Text(u"SYSTEM TABLE");
        }
    }
    return result;
}

// Returns the key's column names in key order, or an empty list when the driver reports none or
// cannot be asked.
std::vector<std::u16string> DbSession::PrimaryKey(const std::u16string& table)
{
    ForgetFileFault();
    std::u16string name = table;
    bool quoted = false;
    // One pair of double quotes, brackets or backticks around the name is removed before asking,
    // and the name is then not folded.
    if (name.size() >= 2 && ((name.front() == u'"' && name.back() == u'"') || (name.front() == u'[' && name.back() == u']') ||
                             (name.front() == u'`' && name.back() == u'`'))) {
        name = name.substr(1, name.size() - 2);
        quoted = true;
    }
    std::vector<std::pair<int, std::u16string>> keys;
    auto ask = [&](const std::u16string& asked) {
        Statement stmt(*this);
        SQLRETURN rc;
        if (m_traits.narrowText) {
            std::string narrow = DbUtf8(asked);
            rc = SQLPrimaryKeys(stmt.Handle(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(narrow.data()), SQL_NTS);
        } else {
            std::u16string wide = asked;
            rc = SQLPrimaryKeysW(stmt.Handle(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS);
        }
        // A driver that cannot tell leaves the key to the caller.
        if (!Succeeded(rc)) return;
        Result result;
        ReadResult(stmt, result);
        // Columns 3 and 4 are the ODBC catalog's COLUMN_NAME and KEY_SEQ; a row without a text
        // name is skipped.
        for (std::size_t r = 0; result.columns.size() >= 5 && r < result.rows.Count(); ++r) {
            const CDbVariant* row = result.rows.Row(r);
            if (row[3].Type() != DBVT_BSTR) continue;
            CDbVariant seq;
            // A KEY_SEQ that cannot become an integer sorts as 0.
            const int order = row[4].ChangeType(DBVT_I4, &seq) == S_OK ? seq.GetI4() : 0;
            keys.emplace_back(order, row[3].GetText());
        }
    };
    ask(name);
    // An unquoted name the driver does not know is tried once more in ASCII lower case, for
    // drivers that store names folded: "Orders" is asked again as "orders".
    if (keys.empty() && !quoted && m_traits.foldsLowerCase) {
        std::u16string lower = name;
        for (char16_t& c : lower) c = FoldAscii(c);
        if (lower != name) ask(lower);
    }
    // A stable sort keeps driver order among equal KEY_SEQ values.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::u16string> names;
    for (auto& k : keys) names.push_back(std::move(k.second));
    return names;
}

// Describes the columns, then fetches every row; a statement without a result set leaves result
// untouched.
void DbSession::ReadResult(Statement& stmt, Result& result)
{
    SQLSMALLINT count = 0;
    stmt.Check(SQLNumResultCols(stmt.Handle(), &count));
    if (count <= 0) return;
    // Rows are kept row by row with count values each, added in column order below.
    result.rows = DbRows(static_cast<std::size_t>(count));
    for (SQLSMALLINT c = 1; c <= count; ++c) {
        DbColumn column;
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (m_traits.narrowText) {
            std::string name(256, '\0');
            stmt.Check(SQLDescribeCol(stmt.Handle(), static_cast<SQLUSMALLINT>(c), reinterpret_cast<SQLCHAR*>(name.data()),
                                      static_cast<SQLSMALLINT>(name.size()), &length, &type, &size, &digits, &nullable));
            // A name longer than the buffer is described again into one sized from the reported
            // length plus the terminator.
            if (length >= static_cast<SQLSMALLINT>(name.size())) {
                name.assign(static_cast<std::size_t>(length) + 1, '\0');
                stmt.Check(SQLDescribeCol(stmt.Handle(), static_cast<SQLUSMALLINT>(c), reinterpret_cast<SQLCHAR*>(name.data()),
                                          static_cast<SQLSMALLINT>(name.size()), &length, &type, &size, &digits, &nullable));
            }
            name.resize(std::strlen(name.c_str()));
            column.name = DbUtf16(name);
        } else {
            std::vector<SQLWCHAR> name(256);
            stmt.Check(SQLDescribeColW(stmt.Handle(), static_cast<SQLUSMALLINT>(c), name.data(),
                                       static_cast<SQLSMALLINT>(name.size()), &length, &type, &size, &digits, &nullable));
            if (length >= static_cast<SQLSMALLINT>(name.size())) {
                name.assign(static_cast<std::size_t>(length) + 1, 0);
                stmt.Check(SQLDescribeColW(stmt.Handle(), static_cast<SQLUSMALLINT>(c), name.data(),
                                           static_cast<SQLSMALLINT>(name.size()), &length, &type, &size, &digits, &nullable));
            }
            for (std::size_t i = 0; i < name.size() && name[i]; ++i) column.name += static_cast<char16_t>(name[i]);
        }
        column.sqlType = type;
        result.columns.push_back(std::move(column));
    }
    for (;;) {
        // Check lets SQL_NO_DATA through, which marks the end of the rows.
        const SQLRETURN rc = stmt.Check(SQLFetch(stmt.Handle()));
        if (rc == SQL_NO_DATA) break;
        for (std::size_t c = 0; c < result.columns.size(); ++c)
            result.rows.Add(ReadValue(stmt, static_cast<SQLUSMALLINT>(c + 1), result.columns[c].sqlType));
    }
}

CDbVariant DbSession::ReadValue(Statement& stmt, SQLUSMALLINT column, SQLSMALLINT sqlType)
{
    // Every value is read as text and typed by its column: one conversion
    // for every driver, exact for integers and texts. An integer column is
    // read as narrow text where that is UTF-8 or can only be digits, which
    // spares the driver a conversion to UTF-16 for each number.
    if ((m_traits.narrowText || m_traits.strictTypes) && (sqlType == SQL_TINYINT || sqlType == SQL_SMALLINT || sqlType == SQL_INTEGER ||
                                sqlType == SQL_BIGINT))
        return ReadNarrowValue(stmt, column, sqlType);
    // One buffer of 8192 UTF-16 units, allocated on first use and reused for every value the
    // session reads.
    if (m_buffer.empty()) m_buffer.resize(8192);
    const SQLLEN bytes = static_cast<SQLLEN>(m_buffer.size() * sizeof(SQLWCHAR));
    std::u16string text;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = stmt.Check(SQLGetData(stmt.Handle(), column, SQL_C_WCHAR, m_buffer.data(), bytes, &indicator));
        if (rc == SQL_NO_DATA) break;
        if (indicator == SQL_NULL_DATA) return CDbVariant::Null();
        // More remains when the value was cut, as reported by a length unknown or at least the
        // buffer's size in bytes.
        const bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= bytes);
        // A cut piece holds one unit less than the buffer, the last one being the terminator;
        // otherwise the byte length is capped below the buffer and halved, so 10 bytes give 5
        // characters.
        const std::size_t chars = more ? m_buffer.size() - 1
                                       : static_cast<std::size_t>(std::min<SQLLEN>(std::max<SQLLEN>(indicator, 0), bytes - 2)) /
                                             sizeof(SQLWCHAR);
        text.append(reinterpret_cast<const char16_t*>(m_buffer.data()), chars);
        if (!more) break;
    }
    return TypedValue(std::move(text), sqlType, m_traits.zeroDateNull);
}

// Reads an integer column as narrow text in 64-byte pieces; text that is not a whole int64 goes on
// to TypedValue, which can still make it a real or keep it as text.
CDbVariant DbSession::ReadNarrowValue(Statement& stmt, SQLUSMALLINT column, SQLSMALLINT sqlType)
{
    char chunk[64];
    std::string text;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = stmt.Check(SQLGetData(stmt.Handle(), column, SQL_C_CHAR, chunk, sizeof chunk, &indicator));
        if (rc == SQL_NO_DATA) break;
        if (indicator == SQL_NULL_DATA) return CDbVariant::Null();
        const auto size = static_cast<SQLLEN>(sizeof chunk);
        const bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= size);
        // A cut piece holds 63 bytes, the last byte being the terminator; a whole value holds its
        // reported length, at most 63.
        const auto bytes = static_cast<std::size_t>(more ? size - 1 : std::min<SQLLEN>(std::max<SQLLEN>(indicator, 0), size - 1));
        if (!more && text.empty()) {
            // The common case: a number in one piece.
            std::int64_t v;
            const auto [end, ec] = std::from_chars(chunk, chunk + bytes, v);
            // "12345" with indicator 5 parses whole and returns at once; 20 bytes bound the
            // longest int64, so "-9223372036854775808" still qualifies.
            if (bytes <= 20 && ec == std::errc() && end == chunk + bytes) return IntegerOf(v, sqlType);
        }
        text.append(chunk, bytes);
        if (!more) break;
    }
    // Longer or non-integer text is decoded from UTF-8 and typed like any value read as text.
    return TypedValue(DbUtf16(text), sqlType, m_traits.zeroDateNull);
}

