/*
 * Tests the per-thread log. A table of thread records is registered with a folder, a file-name
 * prefix and a number of days to keep, and each thread's log calls write one line per entry to a
 * daily file named from the prefix and the date. LogScope fixes the log's time and must live
 * across each test, so that the table, the fallback folder and the clocks are reset before and
 * after. The tests check exact lines: the seconds, the entry word, the entry code, the sticky
 * fields, the entry fields, and then 1= with the entry number. They also cover the purge of older
 * daily files, the fallback folder, the ten-record limit and the archive form of the thread map.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CArchive.h"
#include "CFile.h"
#include "CMemFile.h"
#include "Clock.h"
#include "CxThreadLog.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "Process.h"
#include "TestFolder.h"

namespace {

// 31 January 2024, 01:00:00 UTC (tests run with TZ=UTC).
constexpr std::int64_t kJan31 = 1706662800;

// Leaves the module without a table and the clock real, before and after.
class LogScope {
public:
    // Each test starts with no table, because Register keeps a table that is already there, and
    // ends with none so the next test does too.
    LogScope()
    {
        CxThreadObjects::SetFallbackFolder(nullptr);
        CxThreadObjects::DestroyAll();
        CxThreadLog::SetTestTime(kJan31);
        SetTestClock(0);
    }
    ~LogScope()
    {
        // The library's log is detached before DestroyAll, so it is not left pointing at the
        // destroyed table.
        AttachClassesLog(nullptr);
        CxThreadObjects::DestroyAll();
        CxThreadObjects::SetFallbackFolder(nullptr);
        CxThreadLog::SetTestTime(0);
        ClearTestClock();
    }
};

// Runs work on a new thread and waits for it.
void OnThread(const std::function<void()>& work)
{
    // join makes the work and the thread's end finish before the caller checks counts.
    std::thread t(work);
    t.join();
}

std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text ended by CRLF becomes a line; a tail without one is dropped, so a line missing its
    // ending shows up as a lost line.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

}  // namespace

TEST(CxThreadLog, NoTableWritesNothing)
{
    LogScope scope;
    TestFolder t;
    const CString old = std::filesystem::current_path().string().c_str();
    // The current folder is moved into the test folder, so a stray file written relative to it
    // would show in the listing.
    std::filesystem::current_path(t.Linux());
    LogSetField(5, "x");
    LogErrorCode(422);
    LogErrorText(423, "text");
    // With no table, formatting gives an empty string, unlike the single space in
    // KeepZeroWritesNoFile.
    EXPECT_EQ(LogFormatFields(), "");
    EXPECT_EQ(CxThreadObjects::GetTable(), nullptr);
    std::filesystem::current_path(old.c_str());
    EXPECT_TRUE(t.List().empty());
}

TEST(CxThreadLog, RegisterAndDailyFile)
{
    LogScope scope;
    TestFolder t;
    CxThreadObjects* table = CxThreadObjects::Register(t.Win("Logs"), "~", 3);
    ASSERT_NE(table, nullptr);
    LogErrorCode(422);
    // The file name is the prefix plus yymmdd of the fixed time; the line holds the seconds, entry
    // word 0, the code LogErrorCode writes, an empty sticky-field list (the double space), field 2
    // with the error code and field 1 with the entry number.
    EXPECT_EQ(t.Get("Logs/~240131.log"), "1706662800 0 200004  2=422 1=0\r\n");

    // A second Register changes nothing and registers nobody.
    EXPECT_EQ(CxThreadObjects::Register(t.Win("Other"), "#", 0), table);
    // Only the registering thread has a record.
    EXPECT_EQ(table->GetCount(), 1u);
    LogErrorCode(423);
    EXPECT_EQ(Lines(t.Get("Logs/~240131.log")).size(), 2u);
    EXPECT_FALSE(t.Has("Other"));

    // Attach gives a new thread the first record's settings.
    OnThread([&] {
        CxThreadObjects::Attach(table);
        LogSetEntryWord(7);
        LogSetEntryNumber(9);
        LogErrorText(424, "two words");
    });
    EXPECT_EQ(table->GetCount(), 2u);
    const auto lines = Lines(t.Get("Logs/~240131.log"));
    ASSERT_EQ(lines.size(), 3u);
    // The new thread's entry word and number take the second and last places, and text containing
    // a space is quoted.
    EXPECT_EQ(lines[2], "1706662800 7 200004  2=424 3=\"two words\" 1=9");

    // Find never adds; Unregister removes only the calling thread's record.
    DWORD other = 0;
    OnThread([&] {
        other = GetCurrentThreadId();
        EXPECT_EQ(table->Find(other), nullptr);
        // A log call on a thread with no record adds one, which Find does not.
        LogSetField(1, "x");
        EXPECT_NE(table->Find(other), nullptr);
        CxThreadObjects::Unregister();
        EXPECT_EQ(table->Find(other), nullptr);
    });
    // Back to 2 after Unregister.
    EXPECT_EQ(table->GetCount(), 2u);
    CxThreadObjects::DestroyAll();
    EXPECT_EQ(CxThreadObjects::GetTable(), nullptr);
}

TEST(CxThreadLog, KeepZeroWritesNoFile)
{
    LogScope scope;
    TestFolder t;
    // Keep 0 writes no file, but a table exists, so formatting gives a single space.
    CxThreadObjects::Register(t.Win(), "~", 0);
    LogErrorCode(422);
    EXPECT_TRUE(t.List().empty());
    EXPECT_EQ(LogFormatFields(), " ");
}

TEST(CxThreadLog, Fields)
{
    struct Case {
        const char* name;
        std::function<void()> entries;
        std::vector<std::string> want;  // the lines after "<seconds> "
    };
    const std::vector<Case> cases = {
        {"line break and space quoted on one line",
         [] {
             // The line break is dropped and the space makes the value quoted.
             LogSetField(3, "a b\r\nc");
             LogWriteEntry(5);
         },
         {"0 5  3=\"a bc\" 1=0"}},
        {"sticky fields precede entry fields in every entry",
         [] {
             // Sticky fields come first and repeat in every entry until removed; plain fields go
             // with one entry only.
             LogSetStickyField(7, "s");
             LogSetField(2, "x");
             LogWriteEntry(5);
             LogWriteEntry(6);
             LogRemoveStickyField(7);
             LogWriteEntry(7);
         },
         {"0 5 7=s 2=x 1=0", "0 6 7=s 1=0", "0 7  1=0"}},
        {"field set twice keeps its first place",
         [] {
             // Setting a field again keeps its first place but takes the new value.
             LogSetField(2, "a");
             LogSetField(3, "b");
             LogSetField(2, "c");
             LogWriteEntry(5);
         },
         {"0 5  2=c 3=b 1=0"}},
        {"cleared fields and negative numbers",
         [] {
             // 0xFFFFFFFF prints as -1 both as entry number and as code.
             LogSetField(4, "gone");
             LogClearFields();
             LogSetStickyField(9, "s");
             LogClearStickyFields();
             LogSetFieldNumber(6, -3);
             LogSetEntryNumber(0xFFFFFFFF);
             LogWriteEntry(0xFFFFFFFF);
         },
         {"0 -1  6=-3 1=-1"}},
    };
    for (const Case& c : cases) {
        LogScope scope;
        TestFolder t;
        CxThreadObjects::Register(t.Win(), "~", 1);
        c.entries();
        std::vector<std::string> lines = Lines(t.Get("~240131.log"));
        // Drops the seconds and the space after them.
        for (auto& line : lines) line = line.substr(line.find(' ') + 1);
        EXPECT_EQ(lines, c.want) << c.name;
    }
}

TEST(CxThreadLog, PurgeKeepsNewestDays)
{
    struct Case {
        const char* name;
        BYTE keep;
        std::vector<std::string> want;
    };
    // Keep N leaves today's file and the N - 1 newest dated files before it, so 240128 goes and,
    // with keep 2, 240129 too; ~2401301.log, ~X.log and the folder ~240101.log are left alone.
    const std::vector<Case> cases = {
        {"keep 2", 2, {"~240101.log", "~240130.log", "~2401301.log", "~240131.log", "~X.log"}},
        {"keep 3", 3, {"~240101.log", "~240129.log", "~240130.log", "~2401301.log", "~240131.log", "~X.log"}},
    };
    for (const Case& c : cases) {
        LogScope scope;
        TestFolder t;
        t.MakeFolder("logs");
        t.MakeFolder("logs/~240101.log");  // a folder: not touched
        for (const char* name : {"~240128.log", "~240129.log", "~240130.log", "~2401301.log", "~X.log"})
            t.Put(std::string("logs/") + name, "old\r\n");
        t.MakeFolder("fallback");
        CxThreadObjects* table = CxThreadObjects::Register(t.Win("logs"), "~", c.keep);
        table->SetFallbackFolder(t.Win("fallback"));
        // The day's first entry purges.
        LogErrorCode(1);
        EXPECT_EQ(t.List("logs"), c.want) << c.name;
        // A second entry of the day purges nothing more.
        t.Put("logs/~240127.log", "");
        LogErrorCode(2);
        EXPECT_TRUE(t.Has("logs/~240127.log")) << c.name;
    }
}

TEST(CxThreadLog, FallbackFolderWhenTheFolderRefuses)
{
    LogScope scope;
    TestFolder t;
    // A file takes the folder's name, so the log goes to the fallback folder with the same line.
    t.Put("blocked", "a file where the folder should be");
    t.MakeFolder("fallback");
    CxThreadObjects* table = CxThreadObjects::Register(t.Win("blocked"), "~", 1);
    table->SetFallbackFolder(t.Win("fallback"));
    LogErrorCode(7);
    EXPECT_EQ(t.Get("fallback/~240131.log"), "1706662800 0 200004  2=7 1=0\r\n");
}

TEST(CxThreadLog, TenThreadsAndAnEleventh)
{
    LogScope scope;
    TestFolder t;
    const std::string old = std::filesystem::current_path().string();
    std::filesystem::current_path(t.Linux());
    CxThreadObjects* table = CxThreadObjects::Register(t.Win(), "~", 1);
    // The main thread's record is the first of ten.
    LogErrorCode(100);
    {
        std::vector<std::thread> threads;
        // Nine more threads attach, filling the table to its limit of ten.
        for (int i = 1; i < 10; ++i)
            threads.emplace_back([table, i] {
                CxThreadObjects::Attach(table);
                for (int n = 0; n < 20; ++n) LogErrorCode(100 + i);
            });
        for (auto& th : threads) th.join();
    }
    EXPECT_EQ(table->GetCount(), 10u);
    // An eleventh thread gets no record, and its entry is not written to the log.
    OnThread([] {
        EXPECT_EQ(CxThreadObjects::GetTable()->GetCurrent(), nullptr);
        LogErrorCode(999);
    });
    LogErrorCode(101);  // a thread in the table keeps logging
    std::filesystem::current_path(old);

    EXPECT_EQ(table->GetCount(), 10u);
    const auto lines = Lines(t.Get("~240131.log"));
    // One line from the main thread, 20 from each of the nine threads, and the main thread's last.
    EXPECT_EQ(lines.size(), 1u + 9 * 20 + 1);
    for (const auto& line : lines) EXPECT_EQ(line.find("2=999"), std::string::npos) << line;
    // The refusal goes twice, stamped with the fixed time, to an internal-errors file in the
    // current folder.
    EXPECT_EQ(t.Get("VelmoraInternalErrors.Txt"),
              "31/01/2024 01:00:00 : Too much threads in CxThreadObjects !\r\n"
              "31/01/2024 01:00:00 : Too much threads in CxThreadObjects !\r\n");
}

TEST(CxThreadLog, FileUtilitiesLogTheirFailures)
{
    LogScope scope;
    TestFolder t;
    CxThreadObjects::Register(t.Win("logs"), "~", 1);
    // The utilities are the class library's: they log into the table attached there.
    AttachClassesLog(CxThreadObjects::GetTable());
    const std::string missing = t.Win("missing.txt");

    // The class library's log has its own clock: the day's file is today's,
    // and each line begins with the seconds of now.
    const auto logLines = [&] {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(t.Linux("logs")))
            files.push_back(e.path().filename().string());
        EXPECT_EQ(files.size(), 1u);
        std::vector<std::string> lines;
        if (files.size() != 1) return lines;
        lines = Lines(t.Get("logs/" + files[0]));
        for (auto& line : lines) line = line.substr(line.find(' ') + 1);
        return lines;
    };

    // Deleting a missing file fails and logs field 8 with the path and field 2 with a code; only
    // the start of the line up to field 3 is compared.
    EXPECT_FALSE(DeleteFileForce(missing.c_str()));
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("0 200004  8=" + missing + " 2=881 3=", 0), 0u) << lines[0];

    t.Put("source", "0123456789");
    CFile source(t.Win("source"), CFile::modeRead);
    t.Put("target", "");
    CFile target(t.Win("target"), CFile::modeRead);  // refuses the copy's writes
    // The failed copy adds a second line with its own code.
    EXPECT_FALSE(CopyFileRange(source, target, 0, 5));
    lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("0 200004  2=495 3=", 0), 0u) << lines[1];
}

namespace {

std::string MapHex(const std::vector<BYTE>& bytes)
{
    std::string out;
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // b[4] holds a space, two hex digits and the terminator.
        std::snprintf(b, sizeof b, "%s%02X", i ? " " : "", bytes[i]);
        out += b;
    }
    return out;
}

std::vector<BYTE> MapBytes(const std::string& hex)
{
    std::vector<BYTE> out;
    // Reads two digits at every third character, matching MapHex's spacing.
    for (size_t i = 0; i + 1 < hex.size(); i += 3) out.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<BYTE> StoreMap(CxThreadMap& map)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    map.Serialize(ar);
    // Close flushes the archive into the memory file before its bytes are taken.
    ar.Close();
    return file.GetData();
}

// Loads bytes into map: false when the archive threw.
bool LoadMap(const std::vector<BYTE>& bytes, CxThreadMap& map)
{
    CMemFile file(bytes);
    try {
        CArchive ar(&file, CArchive::load);
        map.Serialize(ar);
    } catch (const CArchiveException& e) {
        // Any other cause fails the test; only end of file is expected.
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        return false;
    }
    return true;
}

}  // namespace

// The map's archive form: count, mark byte, the ids in their array form
// (element size, count, grow-by 20, the ids) and the empty records.
TEST(CxThreadMap, ArchiveForm)
{
    struct Case { const char* name; std::vector<DWORD> ids; bool emptied; const char* bytes; };
    // The form is a count word, then a mark byte that is 1 once the map was emptied, then the
    // array form only for a nonempty map; two ids take 5 + 12 + 8 = 25 bytes, with 0x01020304
    // written as 04 03 02 01.
    const Case cases[] = {
        {"new map", {}, false, "00 00 00 00 00"},
        {"emptied map", {}, true, "00 00 00 00 01"},
        {"two threads",
         {7, 0x01020304},
         false,
         "02 00 00 00 00 04 00 00 00 02 00 00 00 14 00 00 00 07 00 00 00 04 03 02 01"},
        {"one thread after an emptying", {0xFFFFFFFF}, true,
         "01 00 00 00 00 04 00 00 00 01 00 00 00 14 00 00 00 FF FF FF FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxThreadMap map;
        if (c.emptied) map.RemoveAll();
        // Records add nothing to the form; only their ids are stored.
        for (DWORD id : c.ids) map.Add(id, new CxThreadLog);
        EXPECT_EQ(MapHex(StoreMap(map)), c.bytes);

        // Loaded back over a map that held other records: the same ids with
        // default records, the same mark, the same bytes.
        CxThreadMap loaded;
        // The earlier records 99 and 98 must be replaced by the loaded ones.
        loaded.Add(99, new CxThreadLog);
        loaded.Add(98, new CxThreadLog);
        ASSERT_TRUE(LoadMap(MapBytes(c.bytes), loaded));
        ASSERT_EQ(loaded.GetCount(), c.ids.size());
        for (DWORD i = 0; i < loaded.GetCount(); ++i) {
            // The loaded order follows the stored ids, and Lookup finds the same record as GetAt.
            EXPECT_EQ(loaded.Lookup(c.ids[i]), loaded.GetAt(i));
            ASSERT_NE(loaded.GetAt(i), nullptr);
            // Loaded records have default settings: prefix "~" and keep 0.
            EXPECT_EQ(CString(loaded.GetAt(i)->m_strPrefix), CString("~"));
            EXPECT_EQ(loaded.GetAt(i)->m_nKeep, 0);
        }
        EXPECT_EQ(loaded.IsEmptied(), map.IsEmptied());
        EXPECT_EQ(MapHex(StoreMap(loaded)), c.bytes);
    }
}

// Cut forms and counts that the bytes belie are refused as end of file and
// leave the map as it was.
TEST(CxThreadMap, DamagedFormsAreRefused)
{
    const std::string whole = "02 00 00 00 00 04 00 00 00 02 00 00 00 14 00 00 00 07 00 00 00 08 00 00 00";
    struct Case { const char* name; std::string bytes; };
    // The map count must equal the ids' count, and a count larger than the bytes left is refused.
    std::vector<Case> cases = {
        {"map count above the ids' count", "03" + whole.substr(2)},
        {"map count below the ids' count", "01" + whole.substr(2)},
        {"ids' count past the end", "02 00 00 00 00 04 00 00 00 FF FF FF 7F 14 00 00 00 07 00 00 00"},
        {"a count no map holds", "FF FF FF FF 00 04 00 00 00 FF FF FF FF 14 00 00 00"},
        {"map count without ids", "05 00 00 00 00"},
    };
    // Every cut of the whole form.
    for (size_t n = 0; n + 3 <= whole.size(); n += 3) cases.push_back({"cut", whole.substr(0, n)});
    // The cuts run from empty up to 24 of the 25 bytes, so every proper prefix is tried.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.bytes);
        CxThreadMap map;
        map.Add(42, new CxThreadLog);
        // The changed prefix marks the old record, so a failed load that had replaced it would
        // show.
        map.GetAt(0)->m_strPrefix = "kept";
        EXPECT_FALSE(LoadMap(MapBytes(c.bytes), map));
        ASSERT_EQ(map.GetCount(), 1u);
        EXPECT_EQ(map.Lookup(42), map.GetAt(0));
        EXPECT_EQ(CString(map.GetAt(0)->m_strPrefix), CString("kept"));
        // A refused load also keeps the mark at 0.
        EXPECT_EQ(map.IsEmptied(), 0);
    }
}
