#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>

#include "CFile.h"
#include "CTime.h"
#include "CxCRCFile2.h"
#include "CrcTestSupport.h"
#include "FileSystem.h"

namespace {

constexpr UINT kRead = CFile::modeRead | CFile::typeBinary;
constexpr UINT kSave = CFile::modeCreate | CFile::modeWrite | CFile::typeBinary;
const std::string kDigits = "123456789";
constexpr DWORD kDigitsCrc = 0x89A1897F;

class CrcFileTest : public testing::Test {
protected:
    void TearDown() override
    {
        CShareFile::SetRetryParameters(10000, 2);
        CxCRCFile2::SetBeforeVerifyHook(nullptr);
    }
};

bool WriteChecked(const CString& path, const std::string& bytes, BYTE iniMode = 1, UINT flags = kSave)
{
    CxCRCFile2 file(1, iniMode);
    if (!file.Open(path, flags)) return false;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    return file.m_bCrcStored != 0;
}

// Reads the whole file through the class; the CRC check result.
bool ReadChecked(const CString& path, DWORD* expected = nullptr, BYTE iniMode = 1)
{
    CxCRCFile2 file(1, iniMode);
    if (!file.Open(path, kRead)) return false;
    char buffer[64];
    while (file.Read(buffer, sizeof buffer) > 0) {
    }
    if (expected) *expected = file.m_crcExpected.m_dwCrc;
    const bool valid = file.IsCrcValid();
    file.Close();
    return valid;
}

void ExpectCorruptMessage(const std::string& text, const CString& path)
{
    const std::string head = std::string("The file or directory is corrupted and unreadable.\r\nFile: ") + path.c_str();
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_TRUE(std::regex_match(text.substr(head.size()), std::regex("\nsrc: [^,\n]+, line: [0-9]+"))) << text;
}

}  // namespace

TEST_F(CrcFileTest, RetryWindow)
{
    TestClock clock;
    struct Case { LONG attempts; DWORD elapsed; bool left; };
    const Case cases[] = {
        {1, 0, true},          {3, 10001, true},      {3, 90000, true},      {4, 0, true},
        {4, 10001, true},      {4, 30000, true},      {4, 30001, false},     {10, 30000, true},
        {10, 30001, false},    {11, 0, true},         {11, 10000, true},     {11, 10001, false},
        {11, 29000, false},    {200, 10001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attempts " << c.attempts << ", elapsed " << c.elapsed);
        EXPECT_EQ(CxCRCFile2::IsRetryTimeLeft(c.attempts, GetTickCount() - c.elapsed), c.left);
    }
}

TEST_F(CrcFileTest, IniPathAndKey)
{
    struct Case { const char* path; const char* ini; const char* key; };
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
    EXPECT_NE(ini.find("[Main]\r\ndigits.bin=-1985902209\r\nDATE_digits.bin="), std::string::npos) << ini;

    FileInfo info;
    ASSERT_TRUE(GetFileStatus(path, info));
    CxCRCFile2 reader;
    ASSERT_TRUE(reader.Open(path, kRead));
    EXPECT_EQ(reader.m_crcExpected.m_dwCrc, kDigitsCrc);
    EXPECT_EQ(reader.m_tDate.GetTime(), info.modifiedTime);
    EXPECT_EQ(reader.m_strPath, path);
    reader.Close();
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
        if (c.exists)
            folder.Put("CRCFile.ini", c.ini);
        else
            std::filesystem::remove(folder.Linux("CRCFile.ini"));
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
    EXPECT_EQ(lines, "a\nb\nc");
    EXPECT_TRUE(reader.IsCrcValid());
    CString s;
    EXPECT_FALSE(reader.ReadString(s));
}

TEST_F(CrcFileTest, BinaryModeRefusesLineOperations)
{
    TestFolder folder;
    folder.Put("x.bin", "ab\ncd");
    CxCRCFile2 file;
    ASSERT_TRUE(file.Open(folder.Win("x.bin"), kRead));
    CString s;
    char buffer[8];
    EXPECT_FALSE(file.ReadString(s));
    EXPECT_EQ(file.ReadString(buffer, sizeof buffer), nullptr);
}

TEST_F(CrcFileTest, TrailerMode)
{
    TestFolder folder;
    const CString path = folder.Win("digits.bin");
    ASSERT_TRUE(WriteChecked(path, kDigits, 0));
    EXPECT_EQ(folder.Get("digits.bin"), kDigits + Bytes({0x7F, 0x89, 0xA1, 0x89}));
    EXPECT_FALSE(folder.Has("CRCFile.ini"));
    EXPECT_EQ(CxCRCFile2::ComputeFileCrc(path, false), kDigitsCrc);
    DWORD expected = 0;
    EXPECT_TRUE(ReadChecked(path, &expected, 0));
    EXPECT_EQ(expected, kDigitsCrc);

    folder.Put("digits.bin", "123456780" + Bytes({0x7F, 0x89, 0xA1, 0x89}));
    EXPECT_FALSE(ReadChecked(path, nullptr, 0));
}

TEST_F(CrcFileTest, FailedVerificationKeepsTheOldFileAndEntries)
{
    TestFolder folder;
    const CString path = folder.Win("table.set");
    ASSERT_TRUE(WriteChecked(path, "old content"));
    const std::string ini = folder.Get("CRCFile.ini");

    RecordingNotifier notifier;
    CxCRCFile2::SetBeforeVerifyHook([](CFile& written) {
        written.Seek(0, CFile::begin);
        written.Write("N", 1);  // the disk gives back another byte
    });
    EXPECT_FALSE(WriteChecked(path, "new content"));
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
    CShareFile::SetRetryParameters(300, 2);
    RecordingNotifier notifier;
    CxCRCFile2 reader;
    ASSERT_TRUE(reader.Open(path, kRead));
    CxCRCFile2 writer;
    EXPECT_FALSE(writer.Open(path, kSave));
    EXPECT_TRUE(writer.m_strPath.IsEmpty());
    EXPECT_EQ(notifier.texts.size(), 2u);
    reader.Close();
    EXPECT_EQ(folder.Get("table.set"), "old content");

    // Released while the writer waits: the next attempt opens.
    ASSERT_TRUE(reader.Open(path, kRead));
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
    EXPECT_FALSE(file.Open(folder.Win("missing.set"), kRead));
    EXPECT_TRUE(file.m_strPath.IsEmpty());
    EXPECT_EQ(file.Read(nullptr, 0), 0u);
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0u);
    EXPECT_TRUE(notifier.texts.empty());
}

TEST_F(CrcFileTest, SaveInterruptedByAnotherExceptionKeepsTheOldFile)
{
    TestFolder folder;
    const CString path = folder.Win("table.set");
    ASSERT_TRUE(SaveSetFile(path, 1, [](CArchive& ar) { ar << DWORD(7); }));
    const std::string oldFile = folder.Get("table.set");
    const std::string oldIni = folder.Get("CRCFile.ini");

    struct Case { const char* name; DWORD bytesBefore; };
    const Case cases[] = {
        {"thrown before any record", 0},
        {"thrown after some records", 100},
        {"thrown after a flushed buffer", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNotifier notifier;
        EXPECT_THROW(SaveSetFile(path, 1,
                                 [&](CArchive& ar) {
                                     for (DWORD i = 0; i < c.bytesBefore; ++i) ar << BYTE(i);
                                     throw std::runtime_error("out of memory");
                                 }),
                     std::runtime_error);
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
        ASSERT_TRUE(reader.Open(path, kRead));
        EXPECT_EQ(reader.m_tDate.GetTime(), c.want.GetTime());
        EXPECT_EQ(reader.m_crcExpected.m_dwCrc, kDigitsCrc);
    }
}
