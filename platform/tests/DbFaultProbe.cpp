// A small program for the tests of the database layer under the fault
// injector (FaultInject.cpp), which must be loaded at its start:
//   write FILE     opens the SQLite database FILE read-write and adds a row
//                  to its table t
//   create FILE    makes the new database FILE
// Prints each warning noted ("warning: FILE WHAT"), then "error: TEXT" for a
// failure (exit 1) or "done" (exit 0).
#include <cstdio>
#include <cstring>
#include <string>

#include "CDbConnection.h"
#include "CDbError.h"
#include "FailureCause.h"
#include "PathMap.h"

namespace {

// The description's ASCII; any other character as '?'.
std::string Ascii(const std::u16string& text)
{
    std::string out;
    for (const char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

void PrintWarnings()
{
    for (const FailureCause& warning : TakeWarnings())
        std::printf("warning: %s %s\n", MapPath(warning.file.c_str()).c_str(), warning.reason.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "create") != 0)) {
        std::fprintf(stderr, "usage: db_fault_probe write|create FILE\n");
        return 2;
    }
    const std::string connect = "DRIVER={Microsoft Access Driver (*.mdb)};DBQ={" + std::string(UnmapPath(argv[2]).c_str()) + "}";
    try {
        if (std::strcmp(argv[1], "create") == 0) {
            CDbConnection::CreateDatabase(connect.c_str());
        } else {
            CDbConnection connection;
            connection.Open(connect.c_str(), "", "");
            connection.Execute(u"INSERT INTO t VALUES (1)");
        }
    } catch (const CDbError& e) {
        PrintWarnings();
        std::printf("error: %s\n", Ascii(e.Description()).c_str());
        return 1;
    }
    PrintWarnings();
    std::printf("done\n");
    return 0;
}
