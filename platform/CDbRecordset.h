// A query's rows, buffered when it is opened, with a current row. Columns are
// found by name (ignoring case) or by ordinal. Changes are kept on the row
// and written by Update: the changed columns of the row by its key (the
// table's primary key, else every column's old value), or after AddNew a new
// row. The table written is the one the query reads ("SELECT ... FROM t").
//
// Every failure throws CDbError.
#pragma once

#include "Export.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CDbVariant.h"
#include "Types.h"

class CDbConnection;

// Search directions of Find.
constexpr long DB_SEARCH_FORWARD = 1;
constexpr long DB_SEARCH_BACKWARD = -1;

class VELMORA_EXPORT CDbRecordset {
public:
    CDbRecordset();
    ~CDbRecordset();
    CDbRecordset(const CDbRecordset&) = delete;
    CDbRecordset& operator=(const CDbRecordset&) = delete;

    // Runs the query and reads its rows; on the first row (BOF and EOF both
    // true when there is none). "?" markers take the values in order.
    void Open(const WCHAR* statement, CDbConnection& connection, const std::vector<CDbVariant>& values = {});
    // A recordset of the given rows with no connection: Update keeps the
    // changes in memory. Each row has one value per name.
    void OpenRows(std::vector<std::u16string> names, std::vector<std::vector<CDbVariant>> rows);
    void Close();
    bool IsOpen() const;

    bool IsBOF() const;
    bool IsEOF() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    long RecordCount() const;

    long FieldCount() const;
    std::u16string FieldName(long ordinal) const;

    // The current row's value; DB_E_ITEMNOTFOUND for an unknown column,
    // DB_E_NOCURRENTRECORD at BOF or EOF.
    CDbVariant GetCollect(long ordinal) const;
    CDbVariant GetCollect(const std::u16string& name) const;
    // The ordinal of the column of that name (ignoring case).
    long ColumnOrdinal(std::u16string_view name) const;
    // The current row's value itself, as GetCollect gives it: valid until
    // the recordset moves, changes or closes.
    const CDbVariant& Value(long ordinal) const;
    void PutCollect(long ordinal, const CDbVariant& value);
    void PutCollect(const std::u16string& name, const CDbVariant& value);

    // A new row at the end, current, every column empty until put.
    void AddNew();
    // Writes the pending new row or the current row's changed columns.
    void Update();
    void CancelUpdate();

    // From the current row, after skipping `skip` rows, the first row in
    // the direction that meets "column op value" (op =, <>, <, >, <=, >=,
    // LIKE with * or % and ? or _; value a number or a '...' text, '' for a
    // quote). True when one is found; otherwise at EOF (forward) or BOF
    // (backward). DB_E_SYNTAX for criteria it cannot read, DB_E_ITEMNOTFOUND
    // for an unknown column.
    bool Find(const WCHAR* criteria, long skip, long direction);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The criteria of Find read: "column op value". value is a number (R8), a
// text, a #date# or NULL. Throws DB_E_SYNTAX for criteria it cannot read.
enum class DbFindOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like };
struct DbFindCriteria {
    std::u16string column;
    DbFindOp op = DbFindOp::Equal;
    CDbVariant value;
};
VELMORA_EXPORT DbFindCriteria ParseFindCriteria(const std::u16string& criteria);
// True when value meets the criteria (a NULL meets only "= NULL"; texts
// compare ignoring case; LIKE with * or % and ? or _).
VELMORA_EXPORT bool DbFindMatches(const CDbVariant& value, const DbFindCriteria& criteria);
