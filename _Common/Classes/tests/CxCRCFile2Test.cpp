/*
 * Checks CxCRCFile2 and the set-table load and save built on it against real files in a private
 * TestFolder. The CRC is kept either as an entry in CRCFile.ini beside the file or as a four-byte
 * trailer, and is checked on read. Failed, aborted or interrupted writes must leave the live file
 * and its entry as they were and leave no other name in the folder. Faults come from FileFaults,
 * RemovalFault, a before-verify hook and held files or folders. RecordingNotifier captures message
 * boxes and TestClock fixes the tick count. One test runs the probe program in other processes to
 * save and load at once.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "CFile.h"
#include "CTime.h"
#include "Crc32Kernel.h"
#include "CxCRCFile2.h"
#include "CrcTestSupport.h"
#include "FileSystem.h"
#include "FailureCause.h"
#include "FileFaults.h"
#include "FolderLock.h"
#include "PathMap.h"
#include "RemovalFault.h"

namespace {

// Binary mode. Without typeBinary the class works in text mode, where line endings are translated
// and ReadString is allowed.
constexpr UINT kReadCrc2 = CFile::modeRead | CFile::typeBinary;
constexpr UINT kSave = CFile::modeCreate | CFile::modeWrite | CFile::typeBinary;
const std::string kDigits = "123456789";
// The CRC this class gives for kDigits. Read as a signed 32-bit number it is 2309065087 -
// 4294967296 = -1985902209, the form found in the ini.
constexpr DWORD kDigitsCrc = 0x89A1897F;

}  // namespace

class CrcFileTest : public testing::Test {
protected:
    // Undoes what a test may change: write faults, the retry parameters of the shared open, and
    // the before-verify hook. Without this a failing test would leave the faults active for the
    // tests after it.
    void TearDown() override
    {
        FileFaults::Off();
        CShareFile::SetRetryParameters(10000, 2);
        CxCRCFile2::SetBeforeVerifyHook(nullptr);
    }
};

namespace {

// iniMode 1 records the CRC in CRCFile.ini; iniMode 0 appends it as a trailer. The first
// constructor argument of 1 turns the check on.
bool WriteChecked(const CString& path, const std::string& bytes, BYTE iniMode = 1, UINT flags = kSave)
{
    CxCRCFile2 file(1, iniMode);
    if (!file.Open(path, flags)) return false;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    // Success is judged by whether Close stored the CRC, not by the open, because the write,
    // verification and entry happen at close.
    return file.m_bCrcStored != 0;
}

// Reads the whole file through the class; the CRC check result.
bool ReadChecked(const CString& path, DWORD* expected = nullptr, BYTE iniMode = 1)
{
    CxCRCFile2 file(1, iniMode);
    // Reads to the end before asking IsCrcValid, so the check is made after every byte has passed
    // through Read.
    if (!file.Open(path, kReadCrc2)) return false;
    char buffer[64];
    while (file.Read(buffer, sizeof buffer) > 0) {
    }
    // The CRC found in the ini or trailer when the file was opened; 0 when there is none.
    if (expected) *expected = file.m_crcExpected.m_dwCrc;
    const bool valid = file.IsCrcValid();
    file.Close();
    return valid;
}

void ExpectCorruptMessage(const std::string& text, const CString& path)
{
    // The message names the path, then the source file and line where the failure was reported.
    // The regex accepts any source name and number so that the test does not depend on them.
    const std::string head = std::string("The file or directory is corrupted and unreadable.\r\nFile: ") + path.c_str();
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_TRUE(std::regex_match(text.substr(head.size()), std::regex("\nsrc: [^,\n]+, line: [0-9]+"))) << text;
}

// The three numbers a probe run left in its result file; -1 when missing.
std::vector<int> ProbeResult(const TestFolder& folder, const std::string& name)
{
    // The probe writes "<a> <b> <c>". Any number that cannot be read stays -1, so a missing or cut
    // result file fails the comparison.
    std::istringstream in(folder.Get(name));
    std::vector<int> numbers(3, -1);
    in >> numbers[0] >> numbers[1] >> numbers[2];
    return numbers;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

TEST_F(CrcFileTest, RetryWindow)
{
    TestClock clock;
    struct Case { LONG attempts; DWORD elapsed; bool left; };
    // The expected results: up to 3 attempts are always allowed, 4 to 10 attempts within 30000 ms,
    // and 11 or more within 10000 ms.
    const Case cases[] = {
        {1, 0, true},          {3, 10001, true},      {3, 90000, true},      {4, 0, true},
        {4, 10001, true},      {4, 30000, true},      {4, 30001, false},     {10, 30000, true},
        {10, 30001, false},    {11, 0, true},         {11, 10000, true},     {11, 10001, false},
        {11, 29000, false},    {200, 10001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attempts " << c.attempts << ", elapsed " << c.elapsed);
        // The start tick is the current tick minus the elapsed time. TestClock starts at 1000000,
        // so subtracting at most 90000 cannot wrap.
        EXPECT_EQ(CxCRCFile2::IsRetryTimeLeft(c.attempts, GetTickCount() - c.elapsed), c.left);
    }
}

TEST_F(CrcFileTest, IniPathAndKey)
{
    struct Case { const char* path; const char* ini; const char* key; };
    // The ini sits in the file's folder, or in the current one for a bare name, and the key is the
    // file name. A path ending in a backslash gives an empty key.
    const Case cases[] = {
        {"C:\\course\\Classes\\t_FamSem.set", "C:\\course\\Classes\\CRCFile.ini", "t_FamSem.set"},
        {"t_FamSem.set", "CRCFile.ini", "t_FamSem.set"},
        {"C:\\course\\", "C:\\course\\CRCFile.ini", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CString ini, key;
        CxCRCFile2::GetCrcIniPath(c.path, ini, key);
        EXPECT_EQ(ini, c.ini);
        EXPECT_EQ(key, c.key);
    }
}

TEST_F(CrcFileTest, WrittenCrcIsRecordedAndChecked)
{
    TestFolder folder;
    const CString path = folder.Win("digits.bin");
    ASSERT_TRUE(WriteChecked(path, kDigits));
    EXPECT_EQ(folder.Get("digits.bin"), kDigits);
    // A CRC with its top bit set is written negative.
    const std::string ini = folder.Get("CRCFile.ini");
    // The entry is the CRC in signed form, followed by a DATE_ entry for the same key.
    EXPECT_NE(ini.find("[Main]\r\ndigits.bin=-1985902209\r\nDATE_digits.bin="), std::string::npos) << ini;

    FileInfo info;
    ASSERT_TRUE(GetFileStatus(path, info));
    CxCRCFile2 reader;
    ASSERT_TRUE(reader.Open(path, kReadCrc2));
    EXPECT_EQ(reader.m_crcExpected.m_dwCrc, kDigitsCrc);
    // The recorded date must match the file's modification time, so a reader can tell whether the
    // file changed after its entry was written.
    EXPECT_EQ(reader.m_tDate.GetTime(), info.modifiedTime);
    EXPECT_EQ(reader.m_strPath, path);
    reader.Close();
    // Close forgets the path, so the same object can be opened again.
    EXPECT_TRUE(reader.m_strPath.IsEmpty());

    // Only the temporary name of the save ever stood beside the file.
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"CRCFile.ini", "digits.bin"}));
}

TEST_F(CrcFileTest, RecordedEntriesDecideTheCheck)
{
    TestFolder folder;
    folder.Put("digits.bin", kDigits);
    const CString path = folder.Win("digits.bin");
    struct Case { const char* name; const char* ini; bool exists; bool valid; DWORD expected; };
    // An absent ini, an absent entry or an entry of 0 all mean the file is not checked, so it
    // reads as valid with an expected CRC of 0. The signed and unsigned forms of the same CRC are
    // both accepted, and section and key match in any case.
    const Case cases[] = {
        {"no CRCFile.ini", "", false, true, 0},
        {"no entry", "[Main]\r\nother.bin=5\r\n", true, true, 0},
        {"entry 0", "[Main]\r\ndigits.bin=0\r\n", true, true, 0},
        {"negative entry", "[Main]\r\ndigits.bin=-1985902209\r\n", true, true, kDigitsCrc},
        {"unsigned entry", "[Main]\r\ndigits.bin=2309065087\r\n", true, true, kDigitsCrc},
        {"key in another case", "[main]\r\nDIGITS.BIN=-1985902209\r\n", true, true, kDigitsCrc},
        {"other CRC", "[Main]\r\ndigits.bin=12345\r\n", true, false, 12345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so each case writes or removes the ini again before reading.
        if (c.exists)
            folder.Put("CRCFile.ini", c.ini);
        else
            std::filesystem::remove(folder.Linux("CRCFile.ini"));
        // Starts at all ones so the check sees whether ReadChecked wrote the expected CRC at all.
        DWORD expected = 0xFFFFFFFF;
        EXPECT_EQ(ReadChecked(path, &expected), c.valid);
        EXPECT_EQ(expected, c.expected);
    }
}

TEST_F(CrcFileTest, TextModeFeedsWhatGoesToDisk)
{
    TestFolder folder;
    const CString path = folder.Win("lines.txt");
    CxCRCFile2 file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    // In text mode "a\nb" is written as "a\r\nb". The running CRC covers the 4 bytes on disk, not
    // the 3 bytes passed in, so it matches a later check of the raw file.
    file.Write("a\nb", 3);
    CxCRC32 want;
    want.Update("a\r\nb", 4);
    EXPECT_EQ(file.m_crcRunning.m_dwCrc, want.m_dwCrc);
    file.WriteString("\nc");
    file.Close();
    EXPECT_TRUE(file.m_bCrcStored);
    EXPECT_EQ(folder.Get("lines.txt"), "a\r\nb\r\nc");

    CxCRCFile2 reader;
    ASSERT_TRUE(reader.Open(path, CFile::modeRead));
    char line[16];
    std::string lines;
    while (reader.ReadString(line, sizeof line)) lines += line;
    // Reading back turns each "\r\n" into "\n". The CRC is still valid because it was fed the
    // bytes as read from disk.
    EXPECT_EQ(lines, "a\nb\nc");
    EXPECT_TRUE(reader.IsCrcValid());
    CString s;
    // Past the end ReadString reports false instead of an empty line.
    EXPECT_FALSE(reader.ReadString(s));
}

TEST_F(CrcFileTest, BinaryModeRefusesLineOperations)
{
    TestFolder folder;
    folder.Put("x.bin", "ab\ncd");
    CxCRCFile2 file;
    ASSERT_TRUE(file.Open(folder.Win("x.bin"), kReadCrc2));
    CString s;
    char buffer[8];
    // A file opened in binary mode refuses both forms of ReadString, even though it holds a
    // newline.
    EXPECT_FALSE(file.ReadString(s));
    EXPECT_EQ(file.ReadString(buffer, sizeof buffer), nullptr);
}

TEST_F(CrcFileTest, TrailerMode)
{
    TestFolder folder;
    const CString path = folder.Win("digits.bin");
    ASSERT_TRUE(WriteChecked(path, kDigits, 0));
    // In trailer mode the CRC follows the data as 4 little-endian bytes, 7F 89 A1 89 for
    // kDigitsCrc, and no ini is made.
    EXPECT_EQ(folder.Get("digits.bin"), kDigits + Bytes({0x7F, 0x89, 0xA1, 0x89}));
    EXPECT_FALSE(folder.Has("CRCFile.ini"));
    // false leaves out the last 4 bytes, so the result is the CRC of the data alone.
    EXPECT_EQ(CxCRCFile2::ComputeFileCrc(path, false), kDigitsCrc);
    DWORD expected = 0;
    EXPECT_TRUE(ReadChecked(path, &expected, 0));
    EXPECT_EQ(expected, kDigitsCrc);

    // Only the last digit differs, but the stored trailer no longer fits and the check fails.
    folder.Put("digits.bin", "123456780" + Bytes({0x7F, 0x89, 0xA1, 0x89}));
    EXPECT_FALSE(ReadChecked(path, nullptr, 0));
}

// The CRC of a whole file or of all but its trailer, short files and files
// long enough to be read on several threads.
TEST_F(CrcFileTest, ComputeFileCrcOfEverySize)
{
    TestFolder folder;
    std::string big((17u << 20) + 3, '\0');
    // Fills the buffer with varied bytes by multiplying the index by a constant and shifting, so
    // any misplaced or skipped chunk changes the CRC.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    struct Case { const char* name; size_t size; };
    const Case cases[] = {
        {"empty", 0}, {"3 bytes", 3}, {"4 bytes", 4}, {"5 bytes", 5}, {"digits", 9}, {"1 MiB + 1", (1u << 20) + 1},
        {"17 MiB + 3", big.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // kDigits is used for the 9-byte case because the start of the big buffer is not the
        // digits.
        const std::string bytes = c.size == 9 ? kDigits : big.substr(0, c.size);
        folder.Put("f.bin", bytes);
        CxCRC32 whole, trailed;
        whole.Update(bytes.data(), static_cast<DWORD>(bytes.size()));
        if (bytes.size() > 4) trailed.Update(bytes.data(), static_cast<DWORD>(bytes.size() - 4));
        EXPECT_EQ(CxCRCFile2::ComputeFileCrc(folder.Win("f.bin"), true), whole.m_dwCrc);
        EXPECT_EQ(CxCRCFile2::ComputeFileCrc(folder.Win("f.bin"), false), trailed.m_dwCrc);
    }
    // A file that cannot be opened gives 0.
    EXPECT_EQ(CxCRCFile2::ComputeFileCrc(folder.Win("missing.bin"), true), 0u);
}

// A file past 4 GiB (sparse: digits, then zeros): the CRC without the trailer
// covers all but its last 4 bytes, not a length cut to 32 bits.
TEST_F(CrcFileTest, ComputeFileCrcPastFourGiB)
{
    TestFolder folder;
    folder.Put("huge.bin", kDigits);
    // 4 GiB + 104 bytes. Without the trailer, 4 GiB + 100 bytes are fed; a length cut to 32 bits
    // would keep only 100.
    const ULONGLONG size = (4ull << 30) + 4 + 100;
    // resize_file extends the file with zeros, so the file is the digits followed by zeros.
    std::filesystem::resize_file(folder.Linux("huge.bin"), size);
    struct Case { const char* name; bool wholeFile; ULONGLONG fed; };
    const Case cases[] = {
        {"whole file", true, size},
        {"without the trailer", false, size - 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected CRC joins the digits' CRC with that of the zero tail of fed - 9 bytes.
        EXPECT_EQ(CxCRCFile2::ComputeFileCrc(folder.Win("huge.bin"), c.wholeFile),
                  Crc32Combine(kDigitsCrc, 0, c.fed - kDigits.size()));
    }
}

TEST_F(CrcFileTest, FailedVerificationKeepsTheOldFileAndEntries)
{
    TestFolder folder;
    const CString path = folder.Win("table.set");
    ASSERT_TRUE(WriteChecked(path, "old content"));
    const std::string ini = folder.Get("CRCFile.ini");

    RecordingNotifier notifier;
    // The hook runs between writing the new file and checking it. It overwrites the first byte, so
    // the CRC read back no longer matches the one computed while writing.
    CxCRCFile2::SetBeforeVerifyHook([](CFile& written) {
        written.Seek(0, CFile::begin);
        written.Write("N", 1);  // the disk gives back another byte
    });
    EXPECT_FALSE(WriteChecked(path, "new content"));
    // Exactly one corruption message. The old table, its entry and the folder listing are all
    // unchanged, so no temporary name is left behind.
    ASSERT_EQ(notifier.texts.size(), 1u);
    ExpectCorruptMessage(notifier.texts[0], path);
    EXPECT_EQ(folder.Get("table.set"), "old content");
    EXPECT_EQ(folder.Get("CRCFile.ini"), ini);
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"CRCFile.ini", "table.set"}));
    EXPECT_TRUE(ReadChecked(path));
}

TEST_F(CrcFileTest, AbortedWriteLeavesNothing)
{
    TestFolder folder;
    const CString path = folder.Win("table.set");
    {
        CxCRCFile2 file;
        ASSERT_TRUE(file.Open(path, kSave));
        file.Write("abc", 3);
        // Abort drops the write. Nothing replaces the live name and no ini is written, so the
        // folder stays empty.
        file.Abort();
        EXPECT_FALSE(file.m_bCrcStored);
    }
    EXPECT_TRUE(folder.List().empty());
}

TEST_F(CrcFileTest, ReaderMakesTheWriterWait)
{
    TestFolder folder;
    const CString path = folder.Win("table.set");
    ASSERT_TRUE(WriteChecked(path, "old content"));
    TestClock clock;
    // Short retry parameters so that the failing open below does not wait long. TearDown restores
    // the defaults.
    CShareFile::SetRetryParameters(300, 2);
    RecordingNotifier notifier;
    CxCRCFile2 reader;
    ASSERT_TRUE(reader.Open(path, kReadCrc2));
    CxCRCFile2 writer;
    // While the reader holds the file the save cannot open. The expectation is two messages, one
    // for each attempt, and the path is left empty.
    EXPECT_FALSE(writer.Open(path, kSave));
    EXPECT_TRUE(writer.m_strPath.IsEmpty());
    EXPECT_EQ(notifier.texts.size(), 2u);
    reader.Close();
    EXPECT_EQ(folder.Get("table.set"), "old content");

    // Released while the writer waits: the next attempt opens.
    ASSERT_TRUE(reader.Open(path, kReadCrc2));
    // The first retry message closes the reader, so the writer's next attempt succeeds without the
    // test needing another thread.
    notifier.onMessage = [&] { reader.Close(); };
    ASSERT_TRUE(writer.Open(path, kSave));
    writer.Write("new", 3);
    writer.Close();
    EXPECT_TRUE(writer.m_bCrcStored);
    EXPECT_EQ(folder.Get("table.set"), "new");
    EXPECT_TRUE(ReadChecked(path));
}

TEST_F(CrcFileTest, MissingFileForReading)
{
    TestFolder folder;
    RecordingNotifier notifier;
    CxCRCFile2 file;
    EXPECT_FALSE(file.Open(folder.Win("missing.set"), kReadCrc2));
    EXPECT_TRUE(file.m_strPath.IsEmpty());
    // Read on a file that failed to open returns 0, whether or not a buffer is given.
    EXPECT_EQ(file.Read(nullptr, 0), 0u);
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0u);
    // A missing file is not reported to the user; the caller decides what its absence means.
    EXPECT_TRUE(notifier.texts.empty());
}

// A table load: a missing table is absent (no cause); one that is there but
// cannot be opened on the last attempt, or whose CRCFile.ini cannot, is named
// with the reason; one opened on a retry after another program let go of it
// is read, with no cause and no warning; one opened on a retry after an
// attempt failed otherwise is read, with a warning naming the failed file.
// Nothing in the folder changes.
TEST_F(CrcFileTest, FailedLoadNamesTheFileThatCannotBeRead)
{
    struct Case {
        const char* name;
        // These fields list, for each case, the setup and what the load must do: a folder put in
        // place of a file, a file held or a lock blocked until the first retry, and which file the
        // failure cause or the warning names.
        const char* folderAt;  // made a folder in place of the file; null: none
        bool table;            // the table saved first
        bool held;             // held by another until the open's first retry
        bool lockBlocked;      // a folder in place of the lock file until the first retry
        bool loaded;
        const char* named;     // the file the cause names; null: no cause
        const char* reason;    // null: any
        const char* warned;    // the file a warning names; null: none
    };
    const Case cases[] = {
        {"missing table", nullptr, false, false, false, false, nullptr, "", nullptr},
        {"whole table", nullptr, true, false, false, true, nullptr, "", nullptr},
        {"table is a folder", "t.set", false, false, false, false, "t.set", "Is a directory", nullptr},
        {"CRCFile.ini is a folder", "CRCFile.ini", true, false, false, false, "CRCFile.ini", nullptr, nullptr},
        {"table held until the retry", nullptr, true, true, false, true, nullptr, "", nullptr},
        {"lock file blocked until the retry", nullptr, true, false, true, true, nullptr, "", ".CRCFile.lock"},
    };
    // The shared open makes a few short attempts, so each case that holds a file or blocks the
    // lock sees its first attempt fail and a later one succeed.
    CShareFile::SetRetryParameters(50, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        RecordingNotifier notifier;
        const CString path = folder.Win("t.set");
        if (c.table) {
            ASSERT_TRUE(SaveSetFile(path, 1, [](CArchive& ar) { ar << DWORD(7); }));
        }
        if (c.folderAt) {
            // The table or ini made by the save is removed first, so that the folder can take its
            // name.
            if (folder.Has(c.folderAt)) std::filesystem::remove(folder.Linux(c.folderAt));
            folder.MakeFolder(c.folderAt);
        }
        CFile holder;
        if (c.held) {
            ASSERT_TRUE(holder.Open(path, CFile::modeRead | CFile::shareExclusive));
            notifier.onMessage = [&] { holder.Close(); };
        }
        // Captured before the lock folder is made. The first message removes that folder again, so
        // the listing at the end must match this one.
        const std::vector<std::string> before = folder.List();
        if (c.lockBlocked) {
            folder.MakeFolder(".CRCFile.lock");
            notifier.onMessage = [&] { std::filesystem::remove(folder.Linux(".CRCFile.lock")); };
        }
        // Clears the cause and the warnings left by the save above, so that only this load's own
        // reports are checked.
        ClearFailureCause();
        static_cast<void>(TakeWarnings());
        DWORD value = 0;
        EXPECT_EQ(LoadSetFile(path, [](DWORD version) { return version == 1; }, [&](CArchive& ar) { ar >> value; }),
                  c.loaded);
        if (c.loaded) {
            EXPECT_EQ(value, 7u);
        }
        if (c.held || c.lockBlocked) {
            EXPECT_FALSE(notifier.texts.empty());  // the first attempts did fail
        }
        const FailureCause cause = GetFailureCause();
        if (c.named) {
            EXPECT_EQ(std::string(cause.file.c_str()), std::string(folder.Win(c.named).c_str()));
            if (c.reason) {
                EXPECT_EQ(cause.reason, c.reason);
            } else {
                EXPECT_FALSE(cause.reason.empty());
            }
        } else {
            EXPECT_TRUE(cause.IsEmpty()) << cause.file.c_str() << ": " << cause.reason;
        }
        const std::vector<FailureCause> warnings = TakeWarnings();
        if (c.warned) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(std::string(warnings[0].file.c_str()), std::string(folder.Win(c.warned).c_str()));
            EXPECT_EQ(warnings[0].reason, "could not be opened at first, only on a later attempt: Is a directory");
        } else {
            // The message is built only when the expectation fails, that is, when there is at
            // least one warning.
            EXPECT_TRUE(warnings.empty()) << warnings[0].file.c_str() << " " << warnings[0].reason;
        }
        EXPECT_EQ(folder.List(), before);
    }
}

// The folder's lock file that cannot be removed after a read or a save that
// is done: the work succeeds with no failure cause; the lock file is noted
// for a warning, with the reason.
TEST_F(CrcFileTest, LockFileLeftAfterDoneWorkIsNoted)
{
    struct Case {
        const char* name;
        bool save;  // else a load
    };
    const Case cases[] = {{"load", false}, {"save", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        RecordingNotifier notifier;
        const CString path = folder.Win("t.set");
        ASSERT_TRUE(SaveSetFile(path, 1, [](CArchive& ar) { ar << DWORD(7); }));
        const std::string ini = folder.Get("CRCFile.ini");
        ClearFailureCause();
        static_cast<void>(TakeWarnings());
        bool done = false;
        DWORD value = 0;
        {
            // Removal of the lock file fails with EIO while fault is in scope, that is, only
            // during the save or load below.
            RemovalFault fault(".CRCFile.lock", EIO);
            if (c.save)
                done = SaveSetFile(path, 1, [](CArchive& ar) { ar << DWORD(8); });
            else
                done = LoadSetFile(path, [](DWORD version) { return version == 1; }, [&](CArchive& ar) { ar >> value; });
        }
        EXPECT_TRUE(done);
        const FailureCause cause = GetFailureCause();
        EXPECT_TRUE(cause.IsEmpty()) << cause.file.c_str() << ": " << cause.reason;
        const std::vector<FailureCause> left = TakeWarnings();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(std::string(left[0].file.c_str()), std::string(folder.Win(".CRCFile.lock").c_str()));
        EXPECT_EQ(left[0].reason, "is not removed: Input/output error");
        // The lock file stays behind, yet the load read 7, or the save replaced the entry and a
        // later load reads 8.
        EXPECT_EQ(folder.List(), (std::vector<std::string>{".CRCFile.lock", "CRCFile.ini", "t.set"}));
        if (c.save) {
            EXPECT_NE(folder.Get("CRCFile.ini"), ini);
            value = 0;
            EXPECT_TRUE(LoadSetFile(path, [](DWORD version) { return version == 1; }, [&](CArchive& ar) { ar >> value; }));
            EXPECT_EQ(value, 8u);
        } else {
            EXPECT_EQ(value, 7u);
            EXPECT_EQ(folder.Get("CRCFile.ini"), ini);
        }
        // A lock file that cannot be removed is only noted as a warning. It is never shown to the
        // user.
        EXPECT_TRUE(notifier.texts.empty());
    }
}

TEST_F(CrcFileTest, SaveInterruptedByAnotherExceptionKeepsTheOldFile)
{
    TestFolder folder;
    const CString path = folder.Win("table.set");
    ASSERT_TRUE(SaveSetFile(path, 1, [](CArchive& ar) { ar << DWORD(7); }));
    const std::string oldFile = folder.Get("table.set");
    const std::string oldIni = folder.Get("CRCFile.ini");

    struct Case { const char* name; DWORD bytesBefore; };
    // 0, 100 and 5000 bytes are written before the throw. The names say the last is enough for a
    // buffer of the archive to reach the file.
    const Case cases[] = {
        {"thrown before any record", 0},
        {"thrown after some records", 100},
        {"thrown after a flushed buffer", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNotifier notifier;
        // An exception that is not a CException passes out of SaveSetFile unchanged.
        EXPECT_THROW(SaveSetFile(path, 1,
                                 [&](CArchive& ar) {
                                     for (DWORD i = 0; i < c.bytesBefore; ++i) ar << BYTE(i);
                                     throw std::runtime_error("out of memory");
                                 }),
                     std::runtime_error);
        // The wait cursor is still ended once, and the old table and entry stay valid, even though
        // the save stopped with a foreign exception.
        EXPECT_EQ(notifier.waitBegins, 1);
        EXPECT_EQ(notifier.waitEnds, 1);
        EXPECT_EQ(folder.Get("table.set"), oldFile);
        EXPECT_EQ(folder.Get("CRCFile.ini"), oldIni);
        EXPECT_EQ(folder.List(), (std::vector<std::string>{"CRCFile.ini", "table.set"}));
        EXPECT_TRUE(ReadChecked(path));
    }
}

TEST_F(CrcFileTest, RecordedDate)
{
    TestFolder folder;
    folder.Put("digits.bin", kDigits);
    const CString path = folder.Win("digits.bin");
    struct Case { const char* name; const char* date; CTime want; };
    // The date is read as day/month/year then hours:minutes:seconds. Any part that is missing, not
    // a number, out of range or before 1970 gives CTime(0). None of these stops the CRC entry from
    // being read.
    const Case cases[] = {
        {"the written form", "07/11/2002 08:58:20", CTime(2002, 11, 7, 8, 58, 20)},
        {"single digits", "1/2/2003 4:5:6", CTime(2003, 2, 1, 4, 5, 6)},
        {"no date", "", CTime(0)},
        {"fewer than six numbers", "07/11/2002", CTime(0)},
        {"not numbers", "a/b/c d:e:f", CTime(0)},
        {"month 13", "07/13/2002 08:58:20", CTime(0)},
        {"hour 24", "07/11/2002 24:00:00", CTime(0)},
        {"before 1970", "01/01/1969 00:00:00", CTime(0)},
        {"smallest year", "07/11/-2147483648 08:58:20", CTime(0)},
        {"smallest month", "07/-2147483648/2002 08:58:20", CTime(0)},
        {"numbers past 32 bits", "99999999999/11/2002 08:58:99999999999", CTime(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Put("CRCFile.ini", std::string("[Main]\r\ndigits.bin=-1985902209\r\nDATE_digits.bin=") + c.date + "\r\n");
        CxCRCFile2 reader;
        ASSERT_TRUE(reader.Open(path, kReadCrc2));
        EXPECT_EQ(reader.m_tDate.GetTime(), c.want.GetTime());
        EXPECT_EQ(reader.m_crcExpected.m_dwCrc, kDigitsCrc);
    }
}

// Other processes save tables in one folder while another loads them: no
// load meets a table with another table's CRC, no save loses another's entry.
TEST_F(CrcFileTest, SavesAndLoadsInOtherProcesses)
{
    TestFolder folder;
    struct Case { const char* name; std::vector<std::string> tables; int saves; };
    const Case cases[] = {
        {"one table saved while loaded", {"t_FamSem.set"}, 60},
        {"two tables saved in one folder while loaded", {"t_A.set", "t_B.set"}, 40},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tag keeps each case's result and stop files apart in the shared folder.
        const std::string tag = std::to_string(++run);
        std::string savers, paths;
        for (size_t i = 0; i < c.tables.size(); ++i) {
            const CString path = folder.Win(c.tables[i]);
            // Each table gets a valid entry before the other processes start. Each saver then
            // writes its result to save<tag>-<i>.
            ASSERT_TRUE(SaveSetFile(path, 1, [](CArchive& ar) { ar << DWORD(1) << DWORD(0); }));
            savers += Quoted(CRCFILE_PROBE) + " save " + Quoted(folder.Linux("save" + tag + "-" + std::to_string(i))) + " " +
                      std::to_string(c.saves) + " " + Quoted(path.c_str()) + " & ";
            paths += " " + Quoted(path.c_str());
        }
        const std::string stop = folder.Linux("stop" + tag);
        // The saves start once the loader runs (a busy machine may start it late).
        const std::string ready = "i=0; while [ ! -e " + Quoted(stop + ".ready") +
                                  " ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done; ";
        const std::string command = "( " + ready + savers + "wait; : > " + Quoted(stop) + " ) & " + Quoted(CRCFILE_PROBE) +
                                    " load " + Quoted(folder.Linux("load" + tag)) + " " + Quoted(stop) + paths + "; wait";
        // The shell runs everything and waits for all of it, so the result files are complete when
        // it returns.
        ASSERT_EQ(std::system(command.c_str()), 0);
        for (size_t i = 0; i < c.tables.size(); ++i) {
            SCOPED_TRACE(c.tables[i]);
            // failed saves, failed loads after a save, messages
            EXPECT_EQ(ProbeResult(folder, "save" + tag + "-" + std::to_string(i)), (std::vector<int>{0, 0, 0}));
        }
        const std::vector<int> loads = ProbeResult(folder, "load" + tag);
        // How many loads overlap the saves depends on the machine's load: some must.
        EXPECT_GT(loads[0], 0);
        // Any failed load means a load saw a torn table or a CRC that belongs to another table.
        EXPECT_EQ(loads[1], 0) << "loads that failed of " << loads[0];
        EXPECT_EQ(loads[2], 0);
        for (const std::string& table : c.tables) {
            SCOPED_TRACE(table);
            DWORD expected = 0;
            EXPECT_TRUE(ReadChecked(folder.Win(table), &expected));
            // After all the saves, each table's recorded CRC is that of its whole file, so no save
            // lost another table's entry.
            EXPECT_EQ(expected, CxCRCFile2::ComputeFileCrc(folder.Win(table), true));
        }
    }
}

// A checked load holds the folder's lock shared from its open to its close.
TEST_F(CrcFileTest, LoadHoldsTheFolderLock)
{
    TestFolder folder;
    const CString path = folder.Win("table.set");
    ASSERT_TRUE(WriteChecked(path, "content"));
    struct Case { const char* name; BYTE check; BYTE iniMode; bool held; };
    const Case cases[] = {
        {"INI mode", 1, 1, true},
        {"trailer mode", 1, 0, true},
        {"unchecked", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first argument turns the check on; the second picks the ini or trailer form. Only a
        // checked reader takes the lock.
        CxCRCFile2 reader(c.check, c.iniMode);
        ASSERT_TRUE(reader.Open(path, kReadCrc2));
        FolderLock writer;
        // An exclusive lock with a 50 ms limit fails while a checked reader holds the shared lock,
        // and succeeds once it closes.
        EXPECT_EQ(writer.Lock(folder.Win(".CRCFile.lock"), FolderLock::exclusive, 50), !c.held);
        writer.Unlock();
        reader.Close();
        EXPECT_TRUE(writer.Lock(folder.Win(".CRCFile.lock"), FolderLock::exclusive, 50));
    }
    // Neither the reader nor the writer leaves the lock file behind.
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"CRCFile.ini", "table.set"}));
}

// A save whose CRC entry cannot be written puts the old table back.
TEST_F(CrcFileTest, FailedEntryPutsTheOldTableBack)
{
    struct Case { const char* name; bool oldTable; bool oldIni; };
    const Case cases[] = {
        {"table and entry there", true, true},
        {"entry of another table only", false, true},
        {"first save in the folder", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const CString path = folder.Win("table.set");
        if (c.oldIni) {
            ASSERT_TRUE(WriteChecked(folder.Win("other.set"), "other"));
        }
        if (c.oldTable) {
            ASSERT_TRUE(WriteChecked(path, "old content"));
        }
        const std::string oldIni = folder.Get("CRCFile.ini");
        const std::vector<std::string> oldNames = folder.List();

        RecordingNotifier notifier;
        // Every write fails from the moment of verification on. The new table is already written
        // but its entry cannot be, so the save must put back the old table, or no table at all.
        CxCRCFile2::SetBeforeVerifyHook([](CFile&) { FileFaults::FailWritesAfter(0); });
        EXPECT_FALSE(WriteChecked(path, "new content"));
        FileFaults::Off();
        CxCRCFile2::SetBeforeVerifyHook(nullptr);

        EXPECT_EQ(folder.Has("table.set"), c.oldTable);
        if (c.oldTable) {
            EXPECT_EQ(folder.Get("table.set"), "old content");
        }
        EXPECT_EQ(folder.Get("CRCFile.ini"), oldIni);
        // The names are unchanged, so a first save leaves no table and no ini behind.
        EXPECT_EQ(folder.List(), oldNames);
        if (c.oldTable) {
            EXPECT_TRUE(ReadChecked(path));
        }
        // The next save goes through.
        EXPECT_TRUE(WriteChecked(path, "new content"));
        EXPECT_TRUE(ReadChecked(path));
    }
}

// Every write goes to a new file that replaces the live one only when it is
// whole: a write that fails leaves the live file and its entry as they were.
TEST_F(CrcFileTest, FailedWriteKeepsTheLiveFile)
{
    constexpr UINT kNoTruncate = CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeBinary;
    constexpr UINT kWriteOnly = CFile::modeWrite | CFile::typeBinary;
    CxCRC32 crc;
    crc.Update("new content", 11);
    const DWORD n = crc.m_dwCrc;
    // The trailer written for "new content": its CRC as 4 little-endian bytes.
    const std::string trailer = Bytes({int(n & 0xFF), int(n >> 8 & 0xFF), int(n >> 16 & 0xFF), int(n >> 24)});
    struct Case {
        const char* name; BYTE check; BYTE iniMode; UINT flags;
        std::string old; std::string written; ULONGLONG allowed; std::string after;
    };
    const Case cases[] = {
        {"unchecked create", 0, 1, kSave, "old content", "brand new content", 3, "brand new content"},
        {"unchecked no-truncate", 0, 1, kNoTruncate, "old content", "NEW", 1, "NEW content"},
        {"unchecked without create", 0, 1, kWriteOnly, "old content", "NEW", 1, "NEW content"},
        {"checked no-truncate", 1, 1, kNoTruncate, "old content", "new content", 3, "new content"},
        {"trailer mode no-truncate", 1, 0, kNoTruncate, "", "new content", 11, "new content" + trailer},
        {"trailer mode create", 1, 0, kSave, "old content", "new content", 11 + 2, "new content" + trailer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const CString path = folder.Win("live.dat");
        folder.Put("live.dat", c.old);
        // An entry of 0 marks the file as not checked, so only a successful checked write changes
        // it.
        if (c.iniMode) folder.Put("CRCFile.ini", "[Main]\r\nlive.dat=0\r\n");
        const std::vector<std::string> names = folder.List();
        RecordingNotifier notifier;
        // The same case is run failing first, then whole, so the whole write also starts from the
        // old file, untouched by the failure.
        for (bool fail : {true, false}) {
            SCOPED_TRACE(fail ? "failing" : "whole");
            CxCRCFile2 file(c.check, c.iniMode);
            ASSERT_TRUE(file.Open(path, c.flags));
            if (fail) FileFaults::FailWritesAfter(c.allowed);
            try {
                file.Write(c.written.data(), static_cast<UINT>(c.written.size()));
            } catch (const CException&) {
            }
            file.Close();
            FileFaults::Off();
            if (fail) {
                EXPECT_EQ(folder.Get("live.dat"), c.old);
                if (c.iniMode) {
                    EXPECT_EQ(folder.Get("CRCFile.ini"), "[Main]\r\nlive.dat=0\r\n");
                }
                // A failed checked write must not store a CRC. Unchecked files have none to store.
                EXPECT_FALSE(file.m_bCrcStored && c.check);
            } else {
                EXPECT_EQ(folder.Get("live.dat"), c.after);
                if (c.check) {
                    EXPECT_TRUE(ReadChecked(path, nullptr, c.iniMode));
                }
            }
            // Each write works on a new file that replaces the live name, and no copy is left in
            // either outcome.
            EXPECT_EQ(folder.List(), names);
        }
    }
}

// The trailer of StoreCrc goes to a new copy of the file.
TEST_F(CrcFileTest, FailedTrailerKeepsTheFile)
{
    TestFolder folder;
    folder.Put("live.dat", "content");
    CxCRCFile2 file(1, 0);
    // The path is set directly, so StoreCrc works on a file that was never opened through the
    // class.
    file.m_strPath = folder.Win("live.dat");
    // 7 bytes of content plus 2 of the 4-byte trailer. The copy fails partway through the trailer,
    // and the live file must stay as it was.
    FileFaults::FailWritesAfter(7 + 2);
    EXPECT_FALSE(file.StoreCrc(0x01020304));
    FileFaults::Off();
    EXPECT_EQ(folder.Get("live.dat"), "content");
    EXPECT_TRUE(file.StoreCrc(0x01020304));
    // The trailer is 0x01020304 in little-endian order.
    EXPECT_EQ(folder.Get("live.dat"), "content" + Bytes({4, 3, 2, 1}));
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"live.dat"}));
}

// A save whose writes fail from any byte on leaves the old table with its
// entry or the new table with its entry, and no other name.
TEST_F(CrcFileTest, SaveInterruptedAtEveryByte)
{
    struct Case { const char* name; BYTE iniMode; };
    const Case cases[] = {{"INI mode", 1}, {"trailer mode", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const CString path = folder.Win("table.set");
        ASSERT_TRUE(WriteChecked(path, "old content", c.iniMode));
        const std::string oldTable = folder.Get("table.set");
        const std::string oldIni = folder.Get("CRCFile.ini");
        const std::vector<std::string> names = folder.List();
        RecordingNotifier notifier;
        bool saved = false;
        // The limit rises one byte per round until a save gets through. Every earlier round fails
        // at a different point and must leave the old table with its entry.
        for (ULONGLONG allowed = 0; !saved && allowed < 1000; ++allowed) {
            SCOPED_TRACE(testing::Message() << "writes fail after " << allowed << " bytes");
            FileFaults::FailWritesAfter(allowed);
            {
                CxCRCFile2 file(1, c.iniMode);
                ASSERT_TRUE(file.Open(path, kSave));
                try {
                    file.Write("the new content", 15);
                } catch (const CException&) {
                }
                file.Close();
                saved = file.m_bCrcStored != 0;
            }
            FileFaults::Off();
            EXPECT_EQ(folder.List(), names);
            if (saved) {
                EXPECT_NE(folder.Get("table.set"), oldTable);
            } else {
                EXPECT_EQ(folder.Get("table.set"), oldTable);
                EXPECT_EQ(folder.Get("CRCFile.ini"), oldIni);
            }
            // In every round, whether the save failed or not, the table on disk must match its
            // recorded CRC.
            EXPECT_TRUE(ReadChecked(path, nullptr, c.iniMode));
        }
        EXPECT_TRUE(saved);
    }
}
