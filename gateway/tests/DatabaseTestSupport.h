// What the content database's tests share: the sqlite3 program as the oracle
// that makes the databases and reads them back, connection texts, a time
// zone with summer time, and the private PostgreSQL server of
// scripts/postgres-server.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CAdoDatabase.h"
#include "CContentDatabase.h"
#include "CString.h"
#include "TestFolder.h"

namespace dbtest {

inline std::string ShellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs command; its standard output (and error), or throws when it fails.
inline std::string Shell(const std::string& command)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command + " failed: " + out);
    return out;
}

// The sqlite3 program on the database file: the statements' output, one
// row a line, columns separated by '|', NULL as "NULL". Throws when sqlite3
// is missing or a statement fails.
inline std::string Sqlite(const std::string& file, const std::string& sql)
{
    const std::string script = file + ".sql";
    std::ofstream(script, std::ios::binary | std::ios::trunc) << sql << "\n";
    std::string out;
    try {
        out = Shell("sqlite3 -batch -bail -nullvalue NULL " + ShellQuote(file) + " < " + ShellQuote(script));
    } catch (...) {
        std::remove(script.c_str());
        throw;
    }
    std::remove(script.c_str());
    return out;
}

// A database file made by sqlite3 with the statements (a database that only
// exists needs one: "PRAGMA user_version = 1;").
inline void MakeSqlite(const std::string& file, const std::string& sql) { static_cast<void>(Sqlite(file, sql)); }

// The connection text of a database file (Windows-style path).
inline std::string FileConnection(const std::string& winPath)
{
    return std::string("DRIVER={") + CContentDatabase::DRIVER + "};DBQ={" + winPath + "}";
}

// Runs the package tables' CREATE texts through an open database; false at
// the first that fails.
inline bool CreateContentTables(CAdoDatabase& database)
{
    return database.Execute(CContentDatabase::CREATE_PACKAGES) &&
           database.Execute(CContentDatabase::CREATE_TRANSLATIONS) &&
           database.Execute(CContentDatabase::CREATE_PACKAGES_RESOURCES);
}

// A Content.mdb (Linux path, Windows-style path): its tables made through
// the layer, then sqlite3 runs rows (statements) on it. Throws on failure.
inline void MakeContent(const std::string& linuxPath, const std::string& winPath, const std::string& rows)
{
    MakeSqlite(linuxPath, "PRAGMA user_version = 1;");
    CContentDatabase database;
    if (!database.Open(FileConnection(winPath).c_str(), "", "", false) || !CreateContentTables(database))
        throw std::runtime_error("cannot make " + linuxPath + ": " + database.m_strError.c_str());
    static_cast<void>(database.Close());
    if (!rows.empty()) MakeSqlite(linuxPath, rows);
}

// TZ for the test's life, UTC again afterwards (the tests' zone).
class Zone {
public:
    explicit Zone(const char* tz) { setenv("TZ", tz, 1); }
    ~Zone() { setenv("TZ", "UTC", 1); }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;
};

// A wrapper whose records are the test's (CContentDatabase copies nothing).
template <typename Exchange>
class TestDatabase : public CAdoDatabase {
public:
    explicit TestDatabase(Exchange exchange) : m_exchange(exchange) {}
    ~TestDatabase() override = default;
    bool ExchangeRecord(CAdoRecordset* recordset, CAdoRecord* record, bool save) override
    {
        return m_exchange(recordset, record, save);
    }

private:
    Exchange m_exchange;
};

// The private PostgreSQL server of scripts/postgres-server in folder, with
// a database "content"; stopped when this goes.
class PostgresServer {
public:
    explicit PostgresServer(const std::string& folder) : m_folder(folder)
    {
        m_script = std::string(std::getenv("VELMORA_SOURCE_DIR") ? std::getenv("VELMORA_SOURCE_DIR") : ".") +
                   "/scripts/postgres-server";
        m_output = Shell(ShellQuote(m_script) + " start " + ShellQuote(folder));
        m_started = true;
        std::ifstream in(folder + "/port");
        in >> m_port;
        if (m_port <= 0) throw std::runtime_error("no port in " + folder + "/port: " + m_output);
    }
    ~PostgresServer()
    {
        if (!m_started) return;
        try {
            static_cast<void>(Shell(ShellQuote(m_script) + " stop " + ShellQuote(m_folder)));
        } catch (...) {
        }
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // The database every new server has.
    static constexpr const char* kDatabase = "postgres";

    int Port() const { return m_port; }
    // psql's answer to the statement (on the database every server has):
    // one row a line, columns separated by '|', NULL as nothing. Throws when
    // it fails.
    std::string Psql(const std::string& sql) const
    {
        const std::string script = m_folder + "/query.sql";
        std::ofstream(script, std::ios::binary | std::ios::trunc) << sql << ";\n";
        return Shell(ShellQuote(m_script) + " query " + ShellQuote(m_folder) + " < " + ShellQuote(script));
    }

    // The connection text of a database of the server.
    std::string Connection(const std::string& database) const
    {
        return "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(m_port) +
               ";Database=" + database;
    }

private:
    std::string m_folder;
    std::string m_script;
    std::string m_output;
    bool m_started = false;
    int m_port = 0;
};

}  // namespace dbtest
