// A failed save of Mailbox.inv at each commit point of the mailbox exports:
// the export answers false exactly when the index on disk does not list the
// new item, the close writes it then, and a received mail is, after the
// mailbox is opened again, listed or still at its source: never neither,
// never both.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CMailBox.h"
#include "CMailItemHeader.h"
#include "CMailItemMessage.h"
#include "CMailItemSender.h"
#include "FileFaults.h"
#include "MailTestSupport.h"
#include "Postbridge.h"
#include "Synchronization.h"

namespace {

constexpr int kCommitPoints = 12;

void WriteLearnerItem(const CString& path, const char* name)
{
    CMailItem item;
    ASSERT_TRUE(item.Open(path, false, true));
    ASSERT_TRUE(SetMessageType(item, MAIL_TYPE_LEARNER));
    CMailItemHeader header;
    ASSERT_TRUE(header.Write(item));
    CMailItemMessage message;
    message.m_DisplayName = CxWcpString(name, 1252);
    message.m_MessageText = CxWString("text", 1252);
    ASSERT_TRUE(message.Write(item));
    ASSERT_TRUE(item.Close());
}

class MailBoxCommitTest : public ::testing::Test {
protected:
    MailBoxCommitTest() : m_mutex(CreateMutex(nullptr, FALSE, nullptr))
    {
        MTAddNew(m_mutex);
        m_sandbox.AllowLocalPlain();
    }
    ~MailBoxCommitTest() override
    {
        FileFaults::Off();
        (void)MTRemove();
        (void)CloseHandle(m_mutex);
    }
    const TestFolder& F() const { return m_sandbox.Folder(); }
    // A fresh mailbox of its own for each commit point.
    std::string User(int k) const { return "pupil" + std::to_string(k); }
    std::string BoxDir(int k) const { return F().Linux("base/" + User(k) + "/mailbox"); }
    void Open(int k) { ASSERT_TRUE(PostbridgeOpenMailBox(F().Win("base"), User(k).c_str())); }
    // Closes the mailbox (its close writes a modified index) and opens it again.
    LONG ReopenedCount(int k)
    {
        EXPECT_TRUE(PostbridgeOpenMailBox(F().Win("base"), "other"));
        Open(k);
        LONG count = 0;
        while (PostbridgeGetItemAtIndex(count)) ++count;
        return count;
    }
    // Whether the index on disk names the file of the item at position.
    bool IndexLists(int k, const char* file) const
    {
        return F().Get("base/" + User(k) + "/mailbox/Mailbox.inv").find(file) != std::string::npos;
    }
    // Every item file of the mailbox is listed: none orphaned.
    void ExpectNoOrphan(int k)
    {
        std::vector<std::string> listed;
        for (LONG i = 0; const CMailBoxEntry* entry = PostbridgeGetItemAtIndex(i); ++i)
            listed.push_back(entry->m_FileName.str());
        for (const auto& e : std::filesystem::directory_iterator(BoxDir(k))) {
            if (e.path().extension() != ".am6") continue;
            EXPECT_NE(std::find(listed.begin(), listed.end(), e.path().filename().string()), listed.end())
                << "orphaned " << e.path().filename().string() << " at commit point " << k;
        }
    }

    MailSandbox m_sandbox;
    HANDLE m_mutex;
};

// The user's own items: the export's answer is the save's.
TEST_F(MailBoxCommitTest, WrittenItemsAnswerTheSave)
{
    F().Put("homework.txt", "my homework");
    const CString own = F().Win("own.am6");
    WriteLearnerItem(own, "own");
    struct Export {
        const char* name;
        bool (*run)(const CString& own, const CString& attached);
    };
    const Export exports[] = {
        {"PostbridgeAddNewMail",
         [](const CString& own, const CString&) {
             CStringArray descriptors;
             descriptors.Add("3|x");
             return PostbridgeAddNewMail(own, &descriptors, nullptr);
         }},
        {"PostbridgePupilWriteMail",
         [](const CString&, const CString& attached) {
             CStringArray files;
             files.Add(attached);
             CMailItemValue value;
             return PostbridgePupilWriteMail(1, CxWcpString("ref", 1252), CxWcpString("mail", 1252), 0, 0,
                                             CxWString("text", 1252), value, 0, "", "", files, CStringArray(),
                                             CStringArray(), "", "3|x", 99);
         }},
    };
    for (const Export& e : exports) {
        int saved = 0;
        for (int k = 0; k < kCommitPoints; ++k) {
            SCOPED_TRACE(std::string(e.name) + " failing after " + std::to_string(k) + " commits");
            const int box = k + 100 * static_cast<int>(&e - exports);
            Open(box);
            FileFaults::FailCommitsAfter(static_cast<ULONGLONG>(k));
            const bool result = e.run(own, F().Win("homework.txt"));
            FileFaults::Off();
            const CMailBoxEntry* entry = PostbridgeGetItemAtIndex(0);
            const bool listed = entry && IndexLists(box, entry->m_FileName.c_str());
            EXPECT_EQ(result, listed);
            saved += result;
            if (entry) {
                // Not saved now, written by the close.
                EXPECT_EQ(ReopenedCount(box), 1);
                ExpectNoOrphan(box);
            }
        }
        EXPECT_GT(saved, 0) << e.name;
        EXPECT_LT(saved, kCommitPoints) << e.name;
    }
}

// A folder source: its file is deleted only once the index lists the copy.
TEST_F(MailBoxCommitTest, FolderSourceKeepsItsFileUntilListed)
{
    F().MakeFolder("drop");
    int saved = 0;
    for (int k = 0; k < kCommitPoints; ++k) {
        SCOPED_TRACE("failing after " + std::to_string(k) + " commits");
        WriteLearnerItem(F().Win("drop\\mail.am6"), "dropped");
        Open(k);
        PostbridgeAddProtocolFileIn(F().Win("drop"));
        FileFaults::FailCommitsAfter(static_cast<ULONGLONG>(k));
        const bool result = PostbridgeReceiveMails();
        FileFaults::Off();
        const bool atSource = MailExists(F(), "drop/mail.am6");
        const LONG listed = ReopenedCount(k);
        EXPECT_EQ(result, !atSource);
        EXPECT_EQ(listed + (atSource ? 1 : 0), 1) << "listed " << listed << ", at the source " << atSource;
        ExpectNoOrphan(k);
        saved += result;
        FindSession()->m_FileInProtocols.clear();
        std::filesystem::remove(F().Linux("drop/mail.am6"));
    }
    EXPECT_GT(saved, 0);
}

// A POP3 source: a message is deleted on the server only once the index
// lists what it carried.
TEST_F(MailBoxCommitTest, Pop3MessageStaysUntilListed)
{
    TestFolder servers;
    MailServer pop(servers.Linux("pop3"), "pop3 plain pupil s3cret");
    ASSERT_TRUE(pop.Started()) << "dovecot (scripts/install-deps)";
    servers.Put("message.eml", "From: <tutor@x.org>\r\nTo: <pupil@x.org>\r\nSubject: words\r\n\r\njust words\r\n");
    int saved = 0;
    for (int k = 0; k < kCommitPoints; ++k) {
        SCOPED_TRACE("failing after " + std::to_string(k) + " commits");
        ASSERT_TRUE(pop.Deliver(servers.Linux("message.eml")));
        Open(k);
        PostbridgeAddProtocolPopIn("127.0.0.1", pop.Port(), "pupil", "s3cret");
        FileFaults::FailCommitsAfter(static_cast<ULONGLONG>(k));
        const bool result = PostbridgeReceiveMails();
        FileFaults::Off();
        const int onServer = pop.Count();
        const LONG listed = ReopenedCount(k);
        EXPECT_EQ(result, onServer == 0);
        EXPECT_EQ(listed + onServer, 1) << "listed " << listed << ", on the server " << onServer;
        ExpectNoOrphan(k);
        saved += result;
        FindSession()->m_PopInProtocols.clear();
        if (onServer) {
            // Emptied for the next point.
            PostbridgeAddProtocolPopIn("127.0.0.1", pop.Port(), "pupil", "s3cret");
            EXPECT_TRUE(PostbridgeReceiveMails());
            FindSession()->m_PopInProtocols.clear();
        }
    }
    EXPECT_GT(saved, 0);
}

}  // namespace
