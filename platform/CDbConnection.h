// A connection to a content database over unixODBC. The connection text is
// the system's own, "DRIVER={...};DBQ=<file>" for a database file or
// "DRIVER={PostgreSQL Unicode};Server=...;Port=...;Database=..." for a
// server; the layer picks the engine and the driver library, which it loads
// by its full path (folder: VELMORA_ODBC_DRIVERS, else Debian's), never
// through odbcinst.ini. A DBQ file is path-mapped and chosen by its first
// bytes: "SQLite format 3" is SQLite, "Standard Jet DB" or "Standard ACE DB"
// at offset 4 an Access file, read only through mdbtools; any other content
// is refused, and so is a missing file unless the connection is told to make
// it (SetCreateMissing): otherwise nothing is created.
//
// Every failure throws CDbError.
#pragma once

#include "Export.h"

#include <memory>
#include <string>
#include <vector>

#include "CDbVariant.h"
#include "Types.h"

enum class DbEngine { None, SQLite, Access, PostgreSQL };

// Connection modes.
constexpr long DB_MODE_READ = 1;
constexpr long DB_MODE_READWRITE = 3;

// Connection states.
constexpr long DB_STATE_CLOSED = 0;
constexpr long DB_STATE_OPEN = 1;

class CDbRecordset;
class DbSession;

class VELMORA_EXPORT CDbConnection {
public:
    CDbConnection();
    ~CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    // Before Open. An Access file is read only whatever the mode.
    void SetMode(long mode);
    long GetMode() const;
    // Before Open: a database file (DBQ) that does not exist is made first
    // (CreateDatabase); its folder must exist. A read-only connection makes
    // nothing.
    void SetCreateMissing(bool on);

    // The texts are in the ANSI code page. A value may stand in braces
    // ("DBQ={a;b}"); a value holding '}' is refused.
    void Open(const char* connect, const char* user, const char* password);
    // Makes the DBQ file of the connection text a new, empty SQLite database
    // (the engine the layer writes): the SQLite driver makes it in the
    // user's temporary folder, and it is put in place whole (AtomicFile),
    // never over a file that exists. DB_E_FAIL when the text names no file,
    // the file exists or its folder is missing; nothing is left then.
    static void CreateDatabase(const char* connect);
    void Close();
    long State() const;
    DbEngine Engine() const;
    bool IsReadOnly() const;
    // The driver's name, the source of its diagnostics.
    std::u16string DriverName() const;

    // Runs a statement that returns no rows. "?" markers take the values in
    // order. CREATE TABLE texts are rewritten for the engine (MEMO as TEXT, a
    // column after a table constraint moved before it; on PostgreSQL
    // DATETIME as TIMESTAMP, TEXT(n) as VARCHAR(n), constraint x as
    // x_<table>). Writing on a read-only connection throws DB_E_READONLY.
    void Execute(const WCHAR* statement, const std::vector<CDbVariant>& values = {});

    // The user and system tables: a recordset with the text columns
    // TABLE_NAME and TABLE_TYPE ("TABLE" for a user table).
    std::unique_ptr<CDbRecordset> OpenSchemaTables();

    // One transaction at a time; a connection closed inside one rolls it back.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    struct Impl;
    Impl& GetImpl() const { return *m_impl; }
    // The driver connection of the layer's recordsets; closed (not null)
    // after Close.
    std::shared_ptr<DbSession> Session() const;

private:
    std::unique_ptr<Impl> m_impl;
};

// The CREATE TABLE text the engine accepts for the system's text (other
// statements unchanged). Throws DB_E_SYNTAX for an unbalanced text.
VELMORA_EXPORT std::u16string RewriteCreateTable(const std::u16string& statement, DbEngine engine);

// A connection text split into its attributes, names as written, values
// without their braces. Throws DB_E_FAIL for a malformed text (unclosed
// brace, '}' in a value).
struct DbAttribute {
    std::string name;
    std::string value;
};
VELMORA_EXPORT std::vector<DbAttribute> ParseConnectionText(const char* connect);
