#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "CListcheckApp.h"
#include "CRegistry.h"
#include "CxCRC32.h"
#include "FailureCause.h"
#include "FileFaults.h"
#include "FileAndSystemUtilities.h"
#include "ListcheckTestSupport.h"
#include "PathMap.h"
#include "ProfileTestSupport.h"

namespace {

std::string Value(const char* key)
{
    CRegistry reg(HKEY_CLASSES_ROOT, KEY_ALL_ACCESS);
    CString text;
    if (!reg.Open(HKEY_CLASSES_ROOT, key, KEY_ALL_ACCESS) || !reg.QueryString("", text)) return "<none>";
    return text.str();
}

struct ProgramRun {
    int status;
    std::string out;
};

// The program with its arguments; its exit status and what it printed.
ProgramRun RunProgram(const std::string& arguments)
{
    ProgramRun run{-1, ""};
    FILE* pipe = ::popen((std::string("'") + LISTCHECK_PROGRAM + "' " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = status >= 0 && (status & 0x7F) == 0 ? (status >> 8) & 0xFF : -1;
    return run;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), std::string::npos, end) == 0;
}

struct ProgramOutput {
    int status;
    std::string out, err;
};

// The program run in folder with its arguments: its exit status, standard
// output and standard error (kept in the folder's file "stderr" meanwhile).
// environment: assignments put before the program ("NAME=value ").
ProgramOutput RunProgramIn(const TestFolder& folder, const std::string& arguments, const std::string& environment = {})
{
    ProgramOutput run{-1, "", ""};
    const std::string err = folder.Linux("stderr");
    FILE* pipe = ::popen((environment + "'" + LISTCHECK_PROGRAM + "' " + arguments + " 2>" + Quote(err)).c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = status >= 0 && (status & 0x7F) == 0 ? (status >> 8) & 0xFF : -1;
    run.err = folder.Get("stderr");
    std::remove(err.c_str());
    return run;
}

}  // namespace

TEST(CListcheckApp, ParsesTheCommandLine)
{
    using Line = CListcheckApp::CommandLine;
    struct Case {
        const char* name;
        std::vector<const char*> args;
        Line::Mode mode;
        const char* file;
    };
    const Case cases[] = {
        {"nothing: the window", {}, Line::window, ""},
        {"a list: the window on it", {"C:\\lists\\a.xfl"}, Line::window, "C:\\lists\\a.xfl"},
        {"--verify", {"--verify", "C:\\a.xfl"}, Line::verify, "C:\\a.xfl"},
        {"--correct", {"--correct", "C:\\a.xfl"}, Line::correct, "C:\\a.xfl"},
        {"a Linux path", {"--verify", "/srv/a.xfl"}, Line::verify, "C:\\srv\\a.xfl"},
        {"--verify without a list", {"--verify"}, Line::usage, ""},
        {"two lists", {"C:\\a.xfl", "C:\\b.xfl"}, Line::usage, "C:\\a.xfl"},
        {"an unknown option", {"--frobnicate", "C:\\a.xfl"}, Line::usage, ""},
        {"-- before the list", {"--", "C:\\a.xfl"}, Line::window, "C:\\a.xfl"},
        {"--verify --", {"--verify", "--", "C:\\a.xfl"}, Line::verify, "C:\\a.xfl"},
        {"--correct -- without a list", {"--correct", "--"}, Line::usage, ""},
        {"-- and two lists", {"--", "C:\\a.xfl", "C:\\b.xfl"}, Line::usage, "C:\\a.xfl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> argv = {"Listcheck"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const Line line = CListcheckApp::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.fileName.str(), c.file);
    }
}

// Each start writes the document type into the registry store, also over
// values that are there.
TEST(CListcheckApp, RegistersTheDocumentTypeAtEachStart)
{
    RegistrySandbox box;
    TempFolderInstalled temp(box.Folder());
    ASSERT_TRUE(RegisterFileType("xfl", "C:\\old\\viewer.exe", "Other", true, 3));
    const CString program = GetModulePath(nullptr);
    const std::string command = "\"" + program.str() + "\" \"%1\"";
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const char* argv[] = {"Listcheck", "--verify", "C:\\missing\\none.xfl"};
        EXPECT_EQ(CListcheckApp::InitInstance(3, argv, nullptr), 2);
        EXPECT_EQ(Value(".xfl"), "Tallyview");
        EXPECT_EQ(Value("Tallyview\\DefaultIcon"), program.str() + ",0");
        EXPECT_EQ(Value("Tallyview\\shell\\Open\\command"), command);
        EXPECT_EQ(Value("Tallyview\\shell\\OpenAs\\command"), command);
    }
}

// The program with --verify and --correct, on a test-made tree: what it
// prints and its exit status.
TEST(CListcheckApp, VerifyAndCorrectFromTheCommandLine)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    RegistrySandbox box;
    const TestFolder& folder = box.Folder();
    TempFolderInstalled temp(folder);
    folder.MakeFolder("data");
    folder.Put("data/a.txt", "123456789");
    folder.Put("data/b.txt", "bbb");
    ListLayout layout;
    layout.flag = 1;
    layout.entries = {{"data\\a.txt", 9, "data/a.txt"}, {"data\\b.txt", 3, "", 0x77}, {"data\\c.txt", 1, "", 0}};
    ASSERT_TRUE(WriteListWithPython(folder, "l.xfl", layout));
    const std::string list = Quote(folder.Linux("l.xfl"));
    CxCRC32 crc;
    crc.Update("bbb", 3);
    char found[64];
    std::snprintf(found, sizeof found, "%8X", crc.m_dwCrc);
    const std::string root = folder.Linux() + "/";

    const std::string info = "Name : Course files\nDate : 31/01/2024 12:00:00\nTotal size: 3145728 bytes (3 Mb)\n"
                             "File count : 3\n";
    // The files as Linux paths, from the list's folder as the command line named it.
    const std::string lines = root + "data/b.txt: Crc=" + found + " instead of       77\n" + root +
                              "data/c.txt: Cannot read the file\n";
    ::setenv("TZ", "UTC", 1);
    ProgramRun verify = RunProgram("--verify " + list);
    EXPECT_EQ(verify.status, 1);
    // The first line of the log is the time of the run.
    const std::regex now("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\n");
    ASSERT_GT(verify.out.size(), info.size());
    std::string rest = verify.out.substr(info.size());
    EXPECT_EQ(verify.out.substr(0, info.size()), info);
    EXPECT_TRUE(std::regex_search(rest, now)) << rest;
    rest = std::regex_replace(rest, now, "", std::regex_constants::format_first_only);
    EXPECT_EQ(rest, "Log for Course files\nDate: 31/01/24 12:00:00\nTotal size: 3145728 bytes (3 Mb)\n3 Files\n" +
                        lines + "2 errors found\n");
    EXPECT_TRUE(folder.List("temp").empty()) << "the log file is removed once printed";

    ProgramRun correct = RunProgram("--correct " + list);
    EXPECT_EQ(correct.status, 1) << "the missing file stays an error";
    EXPECT_NE(correct.out.find("2 errors found\ndata\\b.txt: Corrected\ndata\\c.txt: Not corrected\n"),
              std::string::npos)
        << correct.out;
    folder.Put("data/c.txt", "");
    correct = RunProgram("--correct " + list);
    EXPECT_EQ(correct.status, 0) << correct.out;
    EXPECT_NE(correct.out.find("0 error found\n"), std::string::npos) << correct.out;

    folder.Put("bad.xfl", "not a list");
    EXPECT_EQ(RunProgram("--verify " + Quote(folder.Linux("bad.xfl"))).status, 2);
    EXPECT_EQ(RunProgram("--correct " + Quote(folder.Linux("missing.xfl"))).status, 2);
    EXPECT_EQ(RunProgram("--verify").status, 2);
}

// The program on lists it cannot correct, and with "--": the exit status
// and the cause on standard error; nothing in the folder changes.
TEST(CListcheckApp, ProgramSaysWhyItDoesNotCorrect)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    RegistrySandbox box;
    const TestFolder& folder = box.Folder();
    TempFolderInstalled temp(folder);
    folder.MakeFolder("lists");
    folder.Put("lists/a.txt", "123456789");
    ListLayout layout;
    layout.flag = 1;
    layout.entries = {{"a.txt", 9, "", 0x77}};
    ASSERT_TRUE(WriteListWithPython(folder, "lists/read-only.xfl", layout));
    ASSERT_TRUE(WriteListWithPython(folder, "lists/--l.xfl", layout));
    folder.ReadOnly("lists/read-only.xfl");
    const std::string readOnly = folder.Linux("lists/read-only.xfl");
    const std::string dashed = folder.Linux("lists") + "/--l.xfl";
    // The log names the file from the list's folder as given.
    const std::string verified = "1 error found\n";
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        std::string outEnd;  // how standard output ends
        std::string errEnd;  // how standard error ends
    };
    const Case cases[] = {
        {"a read-only list", "--correct " + Quote(readOnly), 3, verified,
         "Listcheck: cannot save the list " + readOnly + ": it is read-only (its mode has no write permission); no CRC "
                                                         "was stored\n"},
        {"-- before a read-only list", "--correct -- " + Quote(readOnly), 3, verified,
         "Listcheck: cannot save the list " + readOnly + ": it is read-only (its mode has no write permission); no CRC "
                                                         "was stored\n"},
        {"--verify -- and a list named like an option", "--verify -- " + Quote(dashed), 1, verified, ""},
        {"--correct -- without a list", "--correct --", 2, "",
         "usage: Listcheck [--] [LIST]\n       Listcheck --verify [--] LIST\n       Listcheck --correct [--] LIST\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = folder.Snapshot("lists");
        const ProgramOutput run = RunProgramIn(folder, c.arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_TRUE(EndsWith(run.out, c.outEnd)) << run.out;
        // Progress lines may come first on a slow machine.
        EXPECT_TRUE(EndsWith(run.err, c.errEnd)) << run.err;
        if (c.errEnd.empty()) {
            EXPECT_EQ(run.err.find("cannot"), std::string::npos) << run.err;
        }
        EXPECT_EQ(folder.Snapshot("lists"), before);
    }
    // The dashed list, writable, is corrected through "--".
    const ProgramOutput run = RunProgramIn(folder, "--correct -- " + Quote(dashed));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\na.txt: Corrected\n"), std::string::npos) << run.out;
}

// A usage error writes nothing to the registry store; a run registers.
TEST(CListcheckApp, UsageErrorTouchesNoRegistry)
{
    RegistrySandbox box;
    TempFolderInstalled temp(box.Folder());
    const auto before = box.Folder().List("registry");
    const std::vector<std::vector<const char*>> usages = {
        {"Listcheck", "--verify"}, {"Listcheck", "--frobnicate", "a.xfl"}, {"Listcheck", "a.xfl", "b.xfl"}};
    for (const auto& argv : usages) {
        SCOPED_TRACE(argv.back());
        EXPECT_EQ(CListcheckApp::InitInstance(static_cast<int>(argv.size()), argv.data(), nullptr), 2);
        EXPECT_EQ(Value(".xfl"), "<none>");
    }
    EXPECT_EQ(box.Folder().List("registry"), before);
}

// A verification prints its progress (files, bytes, rate) through the
// command's printer; the files named from the folder given.
TEST(CListcheckApp, VerificationShowsProgressAndGivenPaths)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    RegistrySandbox box;
    const TestFolder& folder = box.Folder();
    TempFolderInstalled temp(folder);
    folder.MakeFolder("lists");
    folder.MakeFolder("lists/data");
    folder.Put("lists/data/a.txt", std::string(3 * 1024 * 1024, 'a'));
    ListLayout layout;
    layout.flag = 1;
    layout.entries = {{"data\\a.txt", 3 * 1024 * 1024, "lists/data/a.txt"}, {"data\\gone.txt", 1, "", 0}};
    ASSERT_TRUE(WriteListWithPython(folder, "lists/l.xfl", layout));
    const char* cwd = std::getenv("PWD");
    ASSERT_EQ(::chdir(folder.Linux().c_str()), 0);
    std::vector<std::string> lines;
    CListcheckApp::Progress progress;
    progress.print = [&](const std::string& line) { lines.push_back(line); };
    progress.intervalMs = 0;
    std::string out;
    const int status = CListcheckApp::RunCommand(false, UnmapPath(folder.Linux("lists/l.xfl")), out, "lists/l.xfl",
                                                 progress);
    if (cwd) static_cast<void>(::chdir(cwd));
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("\nlists/data/gone.txt: Cannot read the file\n"), std::string::npos) << out;
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("Listcheck: 2 of 2 files, 3 MB, [0-9]+ MB/s"))) << lines.back();
}

// A list that does not load: status 2, nothing printed, and the cause names
// the list and says why; nothing in its folder changes.
TEST(CListcheckApp, RefusedListsSayWhy)
{
    RegistrySandbox box;
    const TestFolder& folder = box.Folder();
    TempFolderInstalled temp(folder);
    folder.MakeFolder("folder.xfl");
    struct Row {
        const char* name;
        const char* bytes;  // nullptr: the file is not made
        size_t size;
        const char* reason;
    } rows[] = {
        {"text.xfl", "not a list", 10, "not a file list (no \"XFL \" at its start)"},
        {"empty.xfl", "", 0, "the file ends early (truncated or damaged)"},
        {"cut.xfl", "XFL \x01\x00\x00\x00\x05", 9, "the file ends early (truncated or damaged)"},
        {"version.xfl", "XFL \x02\x00\x00\x00", 8, "version 2 not supported"},
        {"missing.xfl", nullptr, 0, "No such file or directory"},
        {"folder.xfl", nullptr, 0, "Is a directory"},
    };
    for (const Row& r : rows) {
        if (r.bytes) folder.Put(r.name, std::string(r.bytes, r.size));
        const auto before = folder.Snapshot();
        std::string out;
        SetFailureCause("", "left from before");
        const CString list = UnmapPath(folder.Linux(r.name));
        EXPECT_EQ(CListcheckApp::RunCommand(false, list, out, r.name), 2) << r.name;
        EXPECT_EQ(out, "") << r.name;
        const FailureCause cause = GetFailureCause();
        EXPECT_EQ(cause.file.str(), list.str()) << r.name;
        EXPECT_EQ(cause.reason, r.reason) << r.name;
        EXPECT_EQ(folder.Snapshot(), before) << r.name;
    }
}

// A list named with a letter code page 1252 lacks is refused by its name,
// not read as another file.
TEST(CListcheckApp, ListNamesTheCodePageCannotWrite)
{
    RegistrySandbox box;
    const TestFolder& folder = box.Folder();
    TempFolderInstalled temp(folder);
    folder.MakeFolder("lists");
    folder.Put("lists/\xD0\x9A.xfl", "XFL ");
    const std::string list = folder.Linux("lists/\xD0\x9A.xfl");
    const auto before = folder.Snapshot("lists");
    const char* argv[] = {"Listcheck", "--correct", list.c_str()};
    testing::internal::CaptureStderr();
    EXPECT_EQ(CListcheckApp::InitInstance(3, argv, nullptr), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Listcheck: cannot load the list " + list + ": its name has characters code page 1252 cannot write\n");
    EXPECT_TRUE(folder.Snapshot("lists") == before) << "nothing made beside the list";
}

// --correct whose corrected list cannot be saved: the list file keeps its
// errors; nothing says "Corrected", and the run ends with its own status
// (3), the cause kept for the message on standard error.
TEST(CListcheckApp, CorrectThatCannotSaveEndsWithErrors)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    RegistrySandbox box;
    const TestFolder& folder = box.Folder();
    TempFolderInstalled temp(folder);
    folder.MakeFolder("data");
    folder.Put("data/a.txt", "123456789");
    ListLayout layout;
    layout.flag = 1;
    layout.entries = {{"data\\a.txt", 9, "", 0x77}};
    ASSERT_TRUE(WriteListWithPython(folder, "l.xfl", layout));
    const std::string old = folder.Get("l.xfl");
    const CString list = UnmapPath(folder.Linux("l.xfl"));
    std::string out;
    FileFaults::FailCommitsAfter(0);
    const int status = CListcheckApp::RunCommand(true, list, out);
    FileFaults::Off();
    EXPECT_EQ(status, 3) << out;
    EXPECT_EQ(out.find("Corrected"), std::string::npos) << out;
    EXPECT_EQ(out.find("Cannot save"), std::string::npos) << out;
    EXPECT_EQ(GetFailureCause().file.str(), list.str());
    EXPECT_EQ(GetFailureCause().reason, "No space left on device");
    EXPECT_EQ(folder.Get("l.xfl"), old);
    // The program says so on standard error.
    const std::string given = folder.Linux("l.xfl");
    const char* argv[] = {"Listcheck", "--correct", given.c_str()};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    FileFaults::FailCommitsAfter(0);
    EXPECT_EQ(CListcheckApp::InitInstance(3, argv, nullptr), 3);
    FileFaults::Off();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Listcheck: cannot save the list " + given + ": No space left on device; no CRC was stored\n");
    EXPECT_EQ(printed.find("Corrected"), std::string::npos) << printed;
    EXPECT_EQ(folder.Get("l.xfl"), old);
    // Saved, the same correction ends with no error left.
    out.clear();
    EXPECT_EQ(CListcheckApp::RunCommand(true, list, out), 0) << out;
}

// --correct whose list is saved but whose folder cannot be flushed to disk
// (the flush failed by the fault injector, as the program is run): the
// correction is committed, so exit 0 with a warning naming the list and the
// cause; the list holds the CRC found.
TEST(CListcheckApp, CorrectWhoseFolderIsNotFlushedWarns)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    RegistrySandbox box;
    const TestFolder& folder = box.Folder();
    TempFolderInstalled temp(folder);
    folder.MakeFolder("lists");
    folder.Put("lists/a.txt", "123456789");
    ListLayout layout;
    layout.flag = 1;
    layout.entries = {{"a.txt", 9, "", 0x77}};
    const std::string list = folder.Linux("lists/l.xfl");
    const std::string injected = "LD_PRELOAD='" FAULTINJECT "' VELMORA_FAULT_CALLS=fsync "
                                 "ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" ";
    // A clean run counts the flushes; the last one of the list's folder is
    // failed next. A first run has made the settings store, whose flushes
    // come first, as they come next.
    ASSERT_TRUE(WriteListWithPython(folder, "lists/l.xfl", layout));
    ASSERT_EQ(RunProgramIn(folder, "--verify " + Quote(list)).status, 1);
    const std::string counted = folder.Linux("calls");
    ProgramOutput run = RunProgramIn(folder, "--correct " + Quote(list), injected + "VELMORA_FAULT_COUNT=" + Quote(counted) + " ");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string corrected = folder.Get("lists/l.xfl");
    std::istringstream calls(folder.Get("calls"));
    std::string line, at;
    while (std::getline(calls, line)) {
        const size_t space = line.find(" fsync ");
        if (space != std::string::npos && line.substr(space + 7) == folder.Linux("lists")) at = line.substr(0, space);
    }
    ASSERT_FALSE(at.empty()) << "no flush of the list's folder counted:\n" << folder.Get("calls");

    ASSERT_TRUE(WriteListWithPython(folder, "lists/l.xfl", layout));
    run = RunProgramIn(folder, "--correct " + Quote(list), injected + "VELMORA_FAULT_AT=" + at + " ");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\na.txt: Corrected\n"), std::string::npos) << run.out;
    EXPECT_TRUE(EndsWith(run.err, "Listcheck: warning: the list " + list +
                                      ": saved, but its folder cannot be flushed to disk: Input/output error\n"))
        << run.err;
    EXPECT_EQ(folder.Get("lists/l.xfl"), corrected);
    // Run again, nothing is left to correct.
    run = RunProgramIn(folder, "--correct " + Quote(list));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("0 error found\n"), std::string::npos) << run.out;
}

// The command-line forms print UTF-8: a list name and file names with
// accents (code page 1252 in the list) come out as the terminal shows them.
TEST(CListcheckApp, AccentedNamesPrintedAsUtf8)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    RegistrySandbox box;
    const TestFolder& folder = box.Folder();
    TempFolderInstalled temp(folder);
    folder.MakeFolder("donn\xC3\xA9" "es");
    folder.Put("donn\xC3\xA9" "es/\xC3\xA9t\xC3\xA9.txt", "x");
    ListLayout layout;
    layout.flag = 1;
    layout.name = "Cours de fran\xC3\xA7" "ais";
    layout.entries = {{"donn\xC3\xA9" "es\\\xC3\xA9t\xC3\xA9.txt", 1, "", 5}};
    ASSERT_TRUE(WriteListWithPython(folder, "l.xfl", layout));
    std::string out;
    EXPECT_EQ(CListcheckApp::RunCommand(true, UnmapPath(folder.Linux("l.xfl")), out, "l.xfl"), 0);
    EXPECT_EQ(out.rfind("Name : Cours de fran\xC3\xA7" "ais\n", 0), 0u) << out;
    EXPECT_NE(out.find("\nLog for Cours de fran\xC3\xA7" "ais\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\ndonn\xC3\xA9" "es/\xC3\xA9t\xC3\xA9.txt: Crc="), std::string::npos) << out;
    EXPECT_NE(out.find("\ndonn\xC3\xA9" "es\\\xC3\xA9t\xC3\xA9.txt: Corrected\n"), std::string::npos) << out;
}
