// The content database wrapper: one connection, the recordsets it handed
// out, the user tables read at opening, the identifier table t_Identifiers
// it makes in every database it opens, record and identifier operations,
// and the last error. No operation lets an exception out: a failure is the
// result, with m_nError set:
//   0 no error, 1 no memory for the recordset holder, 2 a database error
//   reported (m_strError "[source] [description] {message}", m_wErrorCode),
//   3 no current row, 4 not open or an argument missing, 5 more than one
//   row, 6 no row, or a recordset this object did not hand out.
// Every failure is also written to the thread's error log with the
// operation's number. Statements are UTF-16; values may be bound to "?"
// markers. One object is used by one thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "CAdoRecordset.h"
#include "CDbConnection.h"
#include "CDbError.h"
#include "CDbVariant.h"
#include "CString.h"
#include "CxArray.h"
#include "CxWString.h"
#include "CxWStringArray.h"
#include "Types.h"

class CAdoRecord;

class CAdoDatabase {
public:
    // The identifier table and its columns.
    static constexpr const WCHAR* t_Identifiers = u"t_Identifiers";
    static constexpr const WCHAR* f_IdTable = u"f_IdTable";
    static constexpr const WCHAR* f_NextId = u"f_NextId";
    static constexpr const WCHAR* f_Comment = u"f_Comment";

    CAdoDatabase();
    // Closes the connection (and every recordset still handed out).
    virtual ~CAdoDatabase();
    CAdoDatabase(const CAdoDatabase&) = delete;
    CAdoDatabase& operator=(const CAdoDatabase&) = delete;

    // Copies between the recordset's current row and the record: save false
    // fills the record, save true writes the row (the caller updates it).
    virtual bool ExchangeRecord(CAdoRecordset* recordset, CAdoRecord* record, bool save) = 0;

    // Connects ("DRIVER={...};DBQ={file}" or a server's text), reads the
    // user tables and makes t_Identifiers with its row (0, 3, 'Version
    // Number') when it is missing. An open object is closed first. With
    // createMissing a database file that does not exist is made first, as an
    // empty SQLite database (its folder must exist).
    [[nodiscard]] bool Open(const char* connect, const char* user, const char* password, bool readOnly,
                            bool createMissing = false);
    // Closes every recordset handed out, then the connection; true when
    // nothing was open.
    bool Close();
    bool IsOpen() const { return m_bOpen != 0; }

    // Runs a statement that returns no rows.
    [[nodiscard]] bool Execute(const WCHAR* statement);
    [[nodiscard]] bool Execute(const WCHAR* statement, const std::vector<CDbVariant>& values);
    // Runs a query: its recordset, on the first row, registered until
    // CloseRecordset or Close; null on failure or when no row came (6).
    CAdoRecordset* OpenRecordset(const WCHAR* statement);
    CAdoRecordset* OpenRecordset(const WCHAR* statement, const std::vector<CDbVariant>& values);
    void CloseRecordset(CAdoRecordset* recordset);
    // Reads the names of the user tables into m_TableNames.
    [[nodiscard]] bool LoadTableNames();
    // Keeps the error in m_wErrorCode and m_strError and logs it with number.
    void ReportComError(LONG number, const CDbError& error);

    // --- Record objects -----------------------------------------------------------
    // OpenRecordset, then ExchangeRecord into the record when one is given.
    CAdoRecordset* OpenAndLoad(const WCHAR* statement, CAdoRecord* record);
    // The query's one row into the record (5: more rows, 6: none).
    [[nodiscard]] bool LoadRecord(const WCHAR* statement, CAdoRecord* record);
    // The record into the query's one row.
    [[nodiscard]] bool SaveRecord(const WCHAR* statement, CAdoRecord* record);
    // The record into the one row of a recordset handed out.
    [[nodiscard]] bool UpdateRecord(CAdoRecordset* recordset, CAdoRecord* record);
    // The next row, into the record when one is given; false at the end.
    [[nodiscard]] bool MoveNext(CAdoRecordset* recordset, CAdoRecord* record);
    // A new row in the record's table; its identifier allocated when it has none.
    [[nodiscard]] bool AddRecord(CAdoRecord* record);
    // Appends the query's distinct first-column values not yet in ids.
    [[nodiscard]] bool SelectIds(const WCHAR* statement, CxArray<DWORD>* ids);
    // The rows of the recordset; it is left on its first row.
    [[nodiscard]] bool CountRows(CAdoRecordset* recordset, LONG* count);
    // The rows of the query: 0 when it has none.
    [[nodiscard]] bool CountQuery(const WCHAR* statement, LONG* count);

    // --- Identifiers (t_Identifiers) ------------------------------------------------
    // Hands out the table's next identifier: one transaction that increments
    // the row, then reads it, so that no two connections get the same one.
    [[nodiscard]] bool AllocateId(DWORD table, DWORD* id);
    // The identifier AllocateId would hand out.
    [[nodiscard]] bool PeekNextId(DWORD table, DWORD* id);
    [[nodiscard]] bool SetNextId(DWORD table, DWORD nextId);
    // A row (table, next id, ''); true whatever the insert answers.
    bool AddIdentifier(DWORD table, DWORD nextId);
    // "CREATE TABLE name (columns)" and its identifier row, unless the
    // table was listed at opening.
    [[nodiscard]] bool CreateTable(const WCHAR* name, const WCHAR* columns, DWORD table, DWORD firstId);

    std::unique_ptr<CDbConnection> m_pConnection;
    BYTE m_bOpen = 0;
    // Handed out and not yet closed, in opening order.
    CxArray<CAdoRecordset*> m_Recordsets;
    DWORD m_nError = 0;
    CString m_strError;
    std::string m_strErrorDescription;  // the last error's description alone, UTF-8
    WORD m_wErrorCode = 0;
    CxWStringArray m_TableNames;

private:
    // A recordset on the statement, registered or not; null with m_nError
    // 1 or 2 after logging the given numbers.
    CAdoRecordset* OpenSet(const WCHAR* statement, const std::vector<CDbVariant>& values, bool registered,
                           LONG allocNumber, LONG errorNumber);
    // Closes and deletes a recordset that was not registered.
    void Discard(CAdoRecordset* recordset, LONG number);
    bool IsRegistered(const CAdoRecordset* recordset, DWORD* index = nullptr) const;
    // The t_Identifiers recordset of the table, unregistered.
    CAdoRecordset* OpenIdentifier(DWORD table, LONG allocNumber, LONG errorNumber);
};
