// The references that hold a loader's records in SQLite: a database file,
// statements run row by row, texts as UTF-16.
#pragma once

#include <sqlite3.h>

#include <string>

#include "CxWString.h"

class SqliteRows {
public:
    explicit SqliteRows(const std::string& file) { m_ok = sqlite3_open(file.c_str(), &m_db) == SQLITE_OK; }
    ~SqliteRows() { sqlite3_close(m_db); }
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    // False once a statement failed.
    bool Ok() const { return m_ok; }
    void Exec(const char* sql) { m_ok = m_ok && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // One row: bind(statement) binds its values.
    template <class Bind>
    void Insert(const char* sql, Bind bind)
    {
        sqlite3_stmt* st = nullptr;
        m_ok = m_ok && sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) == SQLITE_OK;
        if (m_ok) {
            bind(st);
            m_ok = sqlite3_step(st) == SQLITE_DONE;
        }
        sqlite3_finalize(st);
    }
    // row(statement) for every row of the query; false when it fails.
    template <class Row>
    bool Select(const char* sql, Row row) const
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }

    static void BindText(sqlite3_stmt* st, int i, const CxWString& text)
    {
        sqlite3_bind_text16(st, i, text.GetString(), text.GetLength() * 2, SQLITE_TRANSIENT);
    }
    static CxWString ColumnText(sqlite3_stmt* st, int i)
    {
        const void* text = sqlite3_column_text16(st, i);
        return CxWString(text ? static_cast<const WCHAR*>(text) : u"");
    }

private:
    sqlite3* m_db = nullptr;
    bool m_ok = false;
};
