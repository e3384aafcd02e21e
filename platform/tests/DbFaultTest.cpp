// What the layer tells when a file of an SQLite database fails to open: the
// probe (DbFaultProbe.cpp) run under the fault injector, one call failed.
// SQLite tries a failed read-write open again read-only and answers with that
// retry's cause; the layer names the first.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DbTestSupport.h"

using dbtest::RunProgram;
using dbtest::ShellQuoted;
using dbtest::Sqlite3;

namespace {

struct ProbeRun {
    int status = -1;
    std::string out;
    std::string count;  // the injector's count: "N kind path" lines
};

// The probe's mode on file under the injector counting opens in work, the
// at-th failed with error (0: none).
ProbeRun RunProbe(const TestFolder& folder, const std::string& mode, const std::string& file, int at,
                  const std::string& error = "EACCES")
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string command = "env -u VELMORA_FAULT_AT ASAN_OPTIONS=" +
                          ShellQuoted(std::string(asan ? asan : "") + ":verify_asan_link_order=0") +
                          " LD_PRELOAD=" + ShellQuoted(FAULTINJECT) + " VELMORA_FAULT_CALLS=open VELMORA_FAULT_ERRNO=" + error +
                          " VELMORA_FAULT_UNDER=" + ShellQuoted(folder.Linux("work")) +
                          " VELMORA_FAULT_COUNT=" + ShellQuoted(folder.Linux("count.txt")) +
                          " VELMORA_TEMP=" + ShellQuoted(folder.Linux("work/tmp"));
    if (at) command += " VELMORA_FAULT_AT=" + std::to_string(at);
    command += " " + ShellQuoted(DB_FAULT_PROBE) + " " + mode + " " + ShellQuoted(file);
    ProbeRun run;
    const std::string out = folder.Linux("out.txt");
    const int rc = std::system((command + " >" + ShellQuoted(out) + " 2>&1").c_str());
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = folder.Get("out.txt");
    run.count = folder.Get("count.txt");
    return run;
}

// The number of the nth counted call whose line is "open PATH" (from 1); 0 when none.
int CallOf(const std::string& count, const std::string& path, int nth)
{
    std::size_t start = 0;
    while (start < count.size()) {
        std::size_t end = count.find('\n', start);
        if (end == std::string::npos) end = count.size();
        const std::string line = count.substr(start, end - start);
        start = end + 1;
        const std::size_t space = line.find(' ');
        if (space != std::string::npos && line.substr(space + 1) == "open " + path && --nth == 0)
            return std::atoi(line.c_str());
    }
    return 0;
}

TEST(DbFault, AFailedOpenOfADatabaseFileIsToldWithItsOwnCause)
{
    struct Case {
        const char* name;
        const char* mode;
        const char* errnoName;  // the failed call's
        const char* failed;  // the file whose open fails, in work
        int nth;             // its nth open
        const char* error;   // in the error's text, after the failed file's path
        const char* warning; // in a warning's text after the database's path; "" none
    };
    const Case cases[] = {
        // The driver's read-write open of the database: opened read-only, the
        // write refused with the cause; a run that only reads is told of a
        // failure, not of a file that is only read-only.
        {"database refused", "write", "EACCES", "db/Content.mdb", 2,
         " is open read only: it cannot be opened for writing (Permission denied)", ""},
        {"database failed", "write", "EIO", "db/Content.mdb", 2,
         " is open read only: it cannot be opened for writing (Input/output error)",
         " is open read only: it cannot be opened for writing (Input/output error)"},
        {"journal", "write", "EACCES", "db/Content.mdb-journal", 1, ": Permission denied", ""},
        // The empty database the driver makes in a scratch folder.
        {"new database", "create", "EACCES", "new.db", 1, ": Permission denied", ""},
        {"new journal", "create", "EIO", "new.db-journal", 1, ": Input/output error", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.MakeFolder("work/db");
        folder.MakeFolder("work/tmp");
        const std::string database = folder.Linux("work/db/Content.mdb");
        const bool create = std::string(c.mode) == "create";
        if (!create) Sqlite3(folder, database, "CREATE TABLE t (a INTEGER);");

        const ProbeRun clean = RunProbe(folder, c.mode, database, 0);
        ASSERT_EQ(clean.status, 0) << clean.out;
        // The scratch folder's name differs from run to run: found by its file's name.
        std::string failed = folder.Linux("work/") + c.failed;
        if (create) {
            const std::size_t at = clean.count.find(std::string("/") + c.failed + "\n");
            ASSERT_NE(at, std::string::npos) << clean.count;
            const std::size_t from = clean.count.rfind(" /", at) + 1;
            failed = clean.count.substr(from, at + 1 + std::string(c.failed).size() - from);
        }
        const int at = CallOf(clean.count, failed, c.nth);
        ASSERT_GT(at, 0) << failed << " in\n" << clean.count;

        // From the start again; the scratch folder's name is another, the rest the same.
        std::filesystem::remove_all(folder.Linux("work"));
        folder.MakeFolder("work/db");
        folder.MakeFolder("work/tmp");
        if (!create) Sqlite3(folder, database, "CREATE TABLE t (a INTEGER);");
        const std::map<std::string, std::string> before = folder.Snapshot("work");
        const ProbeRun run = RunProbe(folder, c.mode, database, at, c.errnoName);
        EXPECT_EQ(run.status, 1) << run.out;
        std::string name = failed;
        if (create) name = name.substr(0, name.rfind("/db-") + 4);  // up to the scratch folder's own part
        EXPECT_NE(run.out.find("error: "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(name), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string(c.failed) + c.error), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("No such file or directory"), std::string::npos) << run.out;
        if (*c.warning) EXPECT_NE(run.out.find("warning: " + database + c.warning), std::string::npos) << run.out;
        else EXPECT_EQ(run.out.find("warning: "), std::string::npos) << run.out;
        // Nothing written, made or removed.
        EXPECT_EQ(folder.Snapshot("work"), before);
    }
}

}  // namespace
