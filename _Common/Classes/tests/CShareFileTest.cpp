/*
 * Tests CShareFile's open behaviour using a controlled clock, a recording notifier and a probe run
 * in a separate process. A missing file fails at once, with no waiting and no message. Sharing
 * conflicts with another process are refused. A blocked open retries in cycles and posts one
 * message per cycle. A lock released during the wait lets the next attempt succeed. Open flags
 * gain a share mode only when read back through GetOpenFlags. The read-only attribute is cleared
 * before a write only when asked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

#include "CFile.h"
#include "CShareFile.h"
#include "CrcTestSupport.h"
#include "FileSystem.h"
#include "SystemMessages.h"

namespace {

constexpr UINT kRead = CFile::modeRead | CFile::typeBinary;
constexpr UINT kWrite = CFile::modeWrite | CFile::typeBinary;
// Create-and-write, used below to show that GetOpenFlags adds an exclusive share mode to a writing
// open.
constexpr UINT kCreate = CFile::modeCreate | CFile::modeWrite | CFile::typeBinary;

}  // namespace

class ShareFileTest : public testing::Test {
protected:
    // Retry parameters are class-wide state, so setting them back to (10000, 2) keeps one test's
    // (300, 2) from carrying into the next.
    void TearDown() override { CShareFile::SetRetryParameters(10000, 2); }
};

namespace {

// The message of a blocked open: the system's text of the error, the file, the source line.
void ExpectOpenMessage(const std::string& text, DWORD error, const CString& path)
{
    // The message must start with the system text, a newline, "File: " and the path, and end with
    // a source name and line number.
    const std::string head = std::string(FormatSystemMessage(error).c_str()) + "\nFile: " + path.c_str();
    // An empty system text would let the head check pass on almost any message, so it is ruled out
    // first.
    ASSERT_FALSE(FormatSystemMessage(error).IsEmpty());
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_TRUE(std::regex_match(text.substr(head.size()), std::regex("\nsrc: [^,\n]+, line: [0-9]+"))) << text;
}

// Opens path in another process through CShareFile with the retry parameters (300, 2).
std::pair<int, int> OpenInOtherProcess(const TestFolder& folder, const CString& path, UINT flags)
{
    const std::string result = folder.Linux("probe-result.txt");
    std::ostringstream command;
    // The probe gets the path, the flags, a 300 ms period, 2 cycles and the result path, then
    // writes the open result and the message count.
    command << "'" << SHAREFILE_PROBE << "' '" << path.c_str() << "' " << flags << " 300 2 '" << result << "'";
    // A failed probe run yields (-1, -1), so no expected case can match.
    if (std::system(command.str().c_str()) != 0) return {-1, -1};
    std::istringstream in(folder.Get("probe-result.txt"));
    int opened = -1, messages = -1;
    in >> opened >> messages;
    return {opened, messages};
}

}  // namespace

TEST_F(ShareFileTest, MissingFileForReadingFailsAtOnce)
{
    TestFolder folder;
    TestClock clock;
    RecordingNotifier notifier;
    for (UINT flags : {kRead, UINT(CFile::modeRead), UINT(CFile::modeRead | CFile::shareDenyNone)}) {
        SCOPED_TRACE(flags);
        const DWORD before = GetTickCount();
        CShareFile file;
        // The exception is pre-filled with generic and 1234, so the checks below show that a
        // failed open of a missing file leaves it untouched.
        CFileException error(CFileException::generic, 1234);
        EXPECT_FALSE(file.Open(folder.Win("missing.set"), flags, &error));
        // Under TestClock an unchanged tick count shows that no retry wait happened.
        EXPECT_EQ(GetTickCount(), before);
        EXPECT_EQ(error.m_cause, CFileException::generic);
        EXPECT_EQ(error.m_lOsError, 1234);
    }
    EXPECT_TRUE(notifier.texts.empty());
    // The throwing constructor reports the same failure as an exception instead of returning
    // FALSE.
    EXPECT_THROW(CShareFile(folder.Win("missing.set"), kRead), CFileException);
}

TEST_F(ShareFileTest, SharingWithAnotherProcess)
{
    TestFolder folder;
    folder.Put("table.set", "content");
    const CString path = folder.Win("table.set");
    struct Case { const char* name; UINT held; UINT other; int opened; int messages; };
    // A held value of 0 means nothing is opened first. With 2 retry cycles, a refused open posts 2
    // messages.
    const Case cases[] = {
        {"nothing held, a writer opens", 0, kWrite, 1, 0},
        {"a reader admits a reader", kRead, kRead, 1, 0},
        {"a reader refuses a writer", kRead, kWrite, 0, 2},
        {"a writer refuses a reader", kWrite, kRead, 0, 2},
        {"a writer refuses a writer", kWrite, kWrite, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShareFile holder;
        if (c.held) {
            ASSERT_TRUE(holder.Open(path, c.held));
        }
        const auto [opened, messages] = OpenInOtherProcess(folder, path, c.other);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST_F(ShareFileTest, BlockedOpenRetriesThenFailsWithTwoMessages)
{
    TestFolder folder;
    folder.Put("table.set", "content");
    const CString path = folder.Win("table.set");
    TestClock clock;
    std::vector<DWORD> sleeps;
    SetSleepObserver([&](DWORD ms) { sleeps.push_back(ms); });
    // 300 ms and 2 cycles give two failed cycles, hence two notifier texts and six waits.
    CShareFile::SetRetryParameters(300, 2);

    struct Case { const char* name; UINT heldFlags; UINT openFlags; };
    const Case cases[] = {
        {"reader blocked by an exclusive open", CFile::modeWrite | CFile::shareExclusive, kRead},
        {"writer blocked by a reader", CFile::modeRead | CFile::shareDenyNone, kWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sleeps.clear();
        RecordingNotifier notifier;
        CFile holder;
        ASSERT_TRUE(holder.Open(path, c.heldFlags));
        CShareFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(path, c.openFlags, &error));
        EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
        ASSERT_EQ(notifier.texts.size(), 2u);
        for (size_t i = 0; i < notifier.texts.size(); ++i) {
            ExpectOpenMessage(notifier.texts[i], ERROR_SHARING_VIOLATION, path);
            EXPECT_EQ(notifier.types[i], MB_OK);
        }
        // Three attempts a cycle, 100 ms apart.
        EXPECT_EQ(sleeps, std::vector<DWORD>(6, 100));
    }
}

TEST_F(ShareFileTest, LockReleasedDuringTheWaitLetsTheNextAttemptOpen)
{
    TestFolder folder;
    folder.Put("table.set", "content");
    const CString path = folder.Win("table.set");
    TestClock clock;
    CShareFile::SetRetryParameters(300, 2);
    RecordingNotifier notifier;
    CFile holder;
    ASSERT_TRUE(holder.Open(path, CFile::modeWrite | CFile::shareExclusive));
    // Closing the holder from inside the first message frees the file, so the attempt after that
    // message succeeds and only one message is posted.
    notifier.onMessage = [&] { holder.Close(); };
    CShareFile file;
    EXPECT_TRUE(file.Open(path, kRead));
    EXPECT_EQ(notifier.texts.size(), 1u);
}

TEST_F(ShareFileTest, OpenFlagsAreKeptAsPassed)
{
    TestFolder folder;
    folder.Put("table.set", "content");
    struct Case { const char* name; UINT flags; UINT withShare; };
    const Case cases[] = {
        {"read, binary", kRead, kRead | CFile::shareDenyWrite},
        {"create and write, binary", kCreate, kCreate | CFile::shareExclusive},
        {"read sharing with everybody", CFile::modeRead | CFile::shareDenyNone, CFile::modeRead | 0x60},
        {"read and write", CFile::modeReadWrite, CFile::modeReadWrite | CFile::shareExclusive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShareFile file;
        ASSERT_TRUE(file.Open(folder.Win("table.set"), c.flags));
        // m_nOpenFlags keeps the caller's flags. GetOpenFlags adds shareDenyWrite to a plain read
        // and shareExclusive to the writing opens, and keeps a share mode that was already given.
        EXPECT_EQ(file.m_nOpenFlags, c.flags);
        EXPECT_EQ(file.GetOpenFlags(), c.withShare);
    }
}

TEST_F(ShareFileTest, ClearReadOnlyBeforeWriting)
{
    TestFolder folder;
    TestClock clock;
    CShareFile::SetRetryParameters(300, 2);
    struct Case { const char* name; BYTE clear; bool opened; size_t messages; bool readOnlyAfter; };
    const Case cases[] = {
        {"cleared", 1, true, 0, false},
        {"kept", 0, false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Put("ro.set", "content");
        const CString path = folder.Win("ro.set");
        ASSERT_TRUE(SetFileAttributes(path, FILE_ATTRIBUTE_READONLY));
        RecordingNotifier notifier;
        CShareFile file;
        // With clear set to 0 the write meets access denied through both cycles, which gives two
        // messages and leaves the file read-only.
        file.SetClearReadOnly(c.clear);
        EXPECT_EQ(file.Open(path, kWrite) != FALSE, c.opened);
        EXPECT_EQ(notifier.texts.size(), c.messages);
        EXPECT_EQ((GetFileAttributes(path) & FILE_ATTRIBUTE_READONLY) != 0, c.readOnlyAfter);
        for (const std::string& text : notifier.texts) ExpectOpenMessage(text, ERROR_ACCESS_DENIED, path);
        // Aborting and clearing the attribute lets the next case rewrite ro.set from a writable
        // state.
        file.Abort();
        SetFileAttributes(path, 0);
    }
}

TEST(GetFileCorruptText, IsTheSystemText)
{
    EXPECT_EQ(GetFileCorruptText(), "The file or directory is corrupted and unreadable.\r\n");
    // A code with no system text gives an empty string, which is the case ExpectOpenMessage
    // asserts against.
    EXPECT_TRUE(FormatSystemMessage(0xDEAD).IsEmpty());
}
