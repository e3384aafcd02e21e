// What the database layer's tests share: the oracles (the sqlite3 and
// mdb-export programs), a private PostgreSQL server, texts in UTF-16.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CDbConnection.h"
#include "CDbError.h"
#include "CDbRecordset.h"
#include "CDbVariant.h"
#include "TestFolder.h"

namespace dbtest {

inline std::u16string U(const std::string& utf8)
{
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        std::size_t n;
        if (c < 0x80) cp = c, n = 1;
        else if (c < 0xE0) cp = c & 0x1F, n = 2;
        else if (c < 0xF0) cp = c & 0x0F, n = 3;
        else cp = c & 0x07, n = 4;
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        i += n;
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

inline std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A variant as a readable text for the failure messages and the tables.
inline std::string Show(const CDbVariant& v)
{
    char buf[64];
    switch (v.Type()) {
    case DBVT_EMPTY: return "EMPTY";
    case DBVT_NULL: return "NULL";
    case DBVT_I2: std::snprintf(buf, sizeof buf, "I2:%d", v.GetI2()); return buf;
    case DBVT_I4: std::snprintf(buf, sizeof buf, "I4:%d", v.GetI4()); return buf;
    case DBVT_UI1: std::snprintf(buf, sizeof buf, "UI1:%d", v.GetUI1()); return buf;
    case DBVT_BOOL: return v.GetBool() ? "BOOL:true" : "BOOL:false";
    case DBVT_R8: std::snprintf(buf, sizeof buf, "R8:%.17g", v.GetR8()); return buf;
    case DBVT_DATE: {
        DbDateParts p;
        if (!DbDateToParts(v.GetDate(), &p)) return "DATE:?";
        std::snprintf(buf, sizeof buf, "DATE:%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                      p.second);
        return buf;
    }
    case DBVT_BSTR: return "BSTR:" + Utf8(v.GetText());
    default: return "?";
    }
}

inline CDbVariant DateOf(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    double date = 0;
    EXPECT_TRUE(DbDateFromParts({y, mo, d, h, mi, s}, &date));
    return CDbVariant::Date(date);
}

// A shell word.
inline std::string ShellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// Runs command with input as its standard input; its standard output, or a
// test failure (and "") when it fails.
inline std::string RunProgram(const TestFolder& folder, const std::string& command, const std::string& input = "")
{
    const std::string in = folder.Linux(".oracle-in"), out = folder.Linux(".oracle-out");
    std::ofstream(in, std::ios::binary | std::ios::trunc) << input;
    const int rc = std::system((command + " <" + ShellQuoted(in) + " >" + ShellQuoted(out) + " 2>&1").c_str());
    std::ifstream file(out, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(in.c_str());
    std::remove(out.c_str());
    if (rc != 0) {
        ADD_FAILURE() << command << " failed (" << rc << "): " << text;
        return {};
    }
    return text;
}

// The sqlite3 program on the database file at path (a Linux path).
inline std::string Sqlite3(const TestFolder& folder, const std::string& path, const std::string& sql)
{
    return RunProgram(folder, "sqlite3 -batch -bail " + ShellQuoted(path), sql);
}

// The connection text of a database file, the way the system writes it.
inline std::string FileConnection(const std::string& winPath)
{
    return "DRIVER={Microsoft Access Driver (*.mdb)};DBQ={" + winPath + "}";
}

// Runs body; the HRESULT of the CDbError it throws, S_OK when it throws none.
template <class F>
HRESULT ErrorOf(F&& body, CDbError* error = nullptr)
{
    try {
        body();
    } catch (const CDbError& e) {
        if (error) *error = e;
        return e.Error();
    }
    return S_OK;
}

// One statement run again and again with values inside a transaction (the
// layer keeps it prepared): every row is written, whatever comes between,
// and the transaction ends cleanly. oracle answers SQL on the database with
// its rows ("a|b" lines, NULL as nothing). A refused row leaves the
// transaction going (the PostgreSQL driver rolls back the statement alone).
inline void CheckRepeatedStatements(CDbConnection& connection,
                                    const std::function<std::string(const std::string&)>& oracle)
{
    auto insert = [](CDbConnection& c, int k, const CDbVariant& v) {
        c.Execute(u"INSERT INTO t VALUES (?, ?)", {CDbVariant::I4(k), v});
    };
    struct Case {
        const char* name;
        std::function<void(CDbConnection&)> run;  // inside the transaction
        bool commit;
        const char* rows;  // count(*)|sum(k)|count(v) afterwards
    };
    const Case cases[] = {
        {"a thousand rows",
         [&](CDbConnection& c) {
             for (int k = 1; k <= 1000; ++k) insert(c, k, CDbVariant::Text(u"row"));
         },
         true, "1000|500500|1000"},
        {"values of other types between",
         [&](CDbConnection& c) {
             insert(c, 1, CDbVariant::Text(u"a"));
             insert(c, 2, CDbVariant::Null());
             insert(c, 3, CDbVariant::I4(7));
             insert(c, 4, CDbVariant::Text(u"d"));
         },
         true, "4|10|3"},
        {"a refused row between",
         [&](CDbConnection& c) {
             insert(c, 1, CDbVariant::Text(u"a"));
             EXPECT_EQ(ErrorOf([&] { insert(c, 1, CDbVariant::Text(u"again")); }), DB_E_INTEGRITY);
             insert(c, 2, CDbVariant::Text(u"b"));
         },
         true, "2|3|2"},
        {"other statements between",
         [&](CDbConnection& c) {
             insert(c, 1, CDbVariant::Text(u"a"));
             c.Execute(u"UPDATE t SET v = ? WHERE k = ?", {CDbVariant::Null(), CDbVariant::I4(1)});
             insert(c, 2, CDbVariant::Text(u"b"));
             c.Execute(u"CREATE TABLE u (a INTEGER)");
             insert(c, 3, CDbVariant::Text(u"c"));
         },
         true, "3|6|2"},
        {"rolled back",
         [&](CDbConnection& c) {
             for (int k = 1; k <= 10; ++k) insert(c, k, CDbVariant::Text(u"row"));
         },
         false, "0||0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connection.Execute(u"DROP TABLE IF EXISTS t");
        connection.Execute(u"DROP TABLE IF EXISTS u");
        connection.Execute(u"CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)");
        connection.BeginTrans();
        c.run(connection);
        if (c.commit) connection.CommitTrans();
        else connection.RollbackTrans();
        EXPECT_EQ(oracle("SELECT count(*), sum(k), count(v) FROM t;"), std::string(c.rows) + "\n");
        // Outside the transaction the statement runs as any other.
        insert(connection, 5000, CDbVariant::Null());
        EXPECT_EQ(oracle("SELECT count(*) FROM t WHERE k = 5000;"), "1\n");
    }
}

}  // namespace dbtest
