// The Mails exports that send and receive, against aiosmtpd and dovecot.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CFile.h"
#include "CMailData.h"
#include "CMailDataArray.h"
#include "CxWcpString.h"
#include "FileContentAndFolderTrees.h"
#include "MailTestSupport.h"
#include "Postbridge.h"
#include "Synchronization.h"

namespace {

// The calling thread's session for one test.
class SendSession {
public:
    // The mutex is unnamed and not owned at creation, and the session registered for this thread
    // holds it. The destructor removes the session before it closes the handle the session was
    // given.
    SendSession() : m_mutex(CreateMutex(nullptr, FALSE, nullptr)) { MTAddNew(m_mutex); }
    ~SendSession()
    {
        (void)MTRemove();
        (void)CloseHandle(m_mutex);
    }
    // Copying is forbidden so that the session is removed, and the handle closed, exactly once.
    SendSession(const SendSession&) = delete;
    SendSession& operator=(const SendSession&) = delete;
    HANDLE Mutex() const { return m_mutex; }

private:
    HANDLE m_mutex;
};

bool UseServers(WORD smtpPort, WORD popPort, const char* user = "pupil")
{
    return MailsUseSMTP_POP("127.0.0.1", popPort, user, "s3cret", "127.0.0.1", smtpPort, CxWcpString("Ann", 1252), nullptr,
                            0);
}

// The "to" lines of every mail the SMTP server recorded.
std::multiset<std::string> Delivered(const MailServer& server)
{
    // A multiset keeps duplicates, so a recipient served twice shows up twice.
    std::multiset<std::string> to;
    for (int n = 1; server.Exists("mails/" + std::to_string(n) + ".env"); ++n) {
        std::istringstream lines(server.File("mails/" + std::to_string(n) + ".env"));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("to ", 0) == 0) to.insert(line.substr(3));
    }
    return to;
}

// Counts the envelope files numbered 1, 2, ... up to the first gap. With 1.env and 2.env present,
// it returns 2.
int Recorded(const MailServer& server)
{
    int n = 0;
    while (server.Exists("mails/" + std::to_string(n + 1) + ".env")) ++n;
    return n;
}

// Names of the files of a folder under the sandbox.
std::set<std::string> Names(const TestFolder& folder, const std::string& rel)
{
    std::set<std::string> names;
    // A missing folder gives an empty set, because directory_iterator would throw on it.
    if (!std::filesystem::is_directory(folder.Linux(rel))) return names;
    for (const auto& e : std::filesystem::directory_iterator(folder.Linux(rel))) names.insert(e.path().filename().string());
    return names;
}

}  // namespace

// Each test gets a fresh sandbox. Dir gives the Linux path for test-side file access, and Win
// gives the Windows-style path passed to the exports.
class MailsSendTest : public ::testing::Test {
protected:
    MailsSendTest()
    {
        RegisterMailMessages();
        m_box.AllowLocalPlain();
    }
    std::string Dir(const std::string& name) const { return m_box.Folder().Linux(name); }
    std::string Win(const std::string& name) const { return m_box.Folder().Win(name).str(); }
    MailSandbox m_box;
};

// A mail sent goes to the sent folder with its attachment; the process-wide
// default account stays as discovery left it.
TEST_F(MailsSendTest, SentMailIsFiled)
{
    MailServer server(Dir("smtp"), "smtp");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    // The session must exist before UseServers, since the settings and the last error code are
    // kept per session.
    SendSession session;
    // POP3 port 110 is never used by this test.
    ASSERT_TRUE(UseServers(server.Port(), 110));
    ASSERT_TRUE(MailsSetOutDirectory(Win("outbox").c_str()));
    ASSERT_TRUE(MailsSetSentDirectory(Win("sent").c_str()));
    // Taken before sending, to show at the end that sending did not change the default account.
    const MailAccount before = GetDefaultSmtpAccount();
    m_box.Folder().Put("work.txt", "my work");
    CMailData mail;
    mail.SetFromAddress("ann@x.org");
    mail.AddTo("tutor@y.org");
    mail.SetSubject("Homework");
    mail.SetMessage("Hello\n");
    // The attachment file must exist when it is added.
    ASSERT_TRUE(mail.AddAttachment(Win("work.txt").c_str()));
    ASSERT_TRUE(MailsSendMailFromMailData(&mail)) << MailsGetLastErrorCode();
    EXPECT_EQ(MailsGetLastErrorCode(), 0);
    EXPECT_EQ(server.File("mails/1.env"), "from ann@x.org\nto tutor@y.org\ntls no\n");
    const std::string eml = server.File("mails/1.eml");
    EXPECT_NE(eml.find("From: \"Ann\" <ann@x.org>\r\n"), std::string::npos) << eml;
    EXPECT_NE(eml.find("filename=\"work.txt\""), std::string::npos) << eml;
    EXPECT_EQ(Names(m_box.Folder(), "sent"), (std::set<std::string>{"~AT0.mes", "~AT0_1.att"}));
    EXPECT_EQ(m_box.Folder().Get("sent/~AT0_1.att"), "my work");
    EXPECT_TRUE(Names(m_box.Folder(), "outbox").empty());
    EXPECT_TRUE(Names(m_box.Folder(), "temp").empty() || Names(m_box.Folder(), "temp").count("~AT0.eml") == 0);
    const MailAccount after = GetDefaultSmtpAccount();
    EXPECT_EQ(after.m_Server, before.m_Server);
    EXPECT_EQ(after.m_Address, before.m_Address);
}

// A refused To: code 7, the mail in the outbox, the failure in the mail log.
TEST_F(MailsSendTest, RefusedMailGoesToTheOutbox)
{
    MailServer server(Dir("smtp"), "smtp");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    SendSession session;
    CxThreadObjects* table = CxThreadObjects::Register(m_box.Folder().Win("logs"), "~", 3);
    MailsInitializexLogFile(table);
    ASSERT_TRUE(UseServers(server.Port(), 110));
    ASSERT_TRUE(MailsSetOutDirectory(Win("outbox").c_str()));
    CMailData mail;
    // The test server is expected to refuse this address, and no From address is set.
    mail.AddTo("refused@y.org");
    mail.SetMessage("text");
    EXPECT_FALSE(MailsSendMailFromMailData(&mail));
    EXPECT_EQ(MailsGetLastErrorCode(), 7);
    EXPECT_EQ(Recorded(server), 0);
    // The refused mail is kept as a ".mes" file in the outbox.
    EXPECT_EQ(Names(m_box.Folder(), "outbox"), std::set<std::string>{"~AT0.mes"});
    for (const std::string& name : Names(m_box.Folder(), "temp"))
        EXPECT_EQ(name.find(".eml"), std::string::npos) << name;  // no MIME file left
    std::string log;
    // Every file under logs is read and joined, because the log file's name is not fixed.
    for (const auto& e : std::filesystem::directory_iterator(Dir("logs"))) log += m_box.Folder().Get("logs/" + e.path().filename().string());
    EXPECT_NE(log.find(" 100013 "), std::string::npos) << log;
    // The logged text is the one error code 7 maps to in MailsSessionTest.
    EXPECT_NE(log.find("3=\"MailsSendMailFromMailData Sending file not possible\""), std::string::npos) << log;
}

// Every copy recipient is served, each once, and named on the Cc line.
TEST_F(MailsSendTest, EveryCopyRecipientServed)
{
    MailServer server(Dir("smtp"), "smtp");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    SendSession session;
    ASSERT_TRUE(UseServers(server.Port(), 110));
    CMailData mail;
    mail.SetFromAddress("ann@x.org");
    mail.AddTo("a@y.org");
    mail.AddCc("b@y.org");
    // The refused address sits between two good ones, to show that one refusal does not stop the
    // recipients after it.
    mail.AddCc("refused@y.org");
    mail.AddCc("c@y.org");
    ASSERT_TRUE(MailsSendMailFromMailData(&mail));
    EXPECT_EQ(Delivered(server), (std::multiset<std::string>{"a@y.org", "b@y.org", "c@y.org"}));
    // Every recorded mail carries the full Cc line, including the refused address.
    for (int n = 1; n <= Recorded(server); ++n)
        EXPECT_NE(server.File("mails/" + std::to_string(n) + ".eml").find("Cc: <b@y.org>, <refused@y.org>, <c@y.org>\r\n"),
                  std::string::npos);
}

// The file export: a missing and an unreadable ".mes" file; a missing
// attachment sends nothing and keeps the mail.
TEST_F(MailsSendTest, FilesThatCannotBeSent)
{
    MailServer server(Dir("smtp"), "smtp");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    SendSession session;
    ASSERT_TRUE(UseServers(server.Port(), 110));
    ASSERT_TRUE(MailsSetOutDirectory(Win("outbox").c_str()));
    EXPECT_FALSE(MailsSendMailFromFile(Win("none.mes").c_str()));
    // 32773 is the "No file found" code.
    EXPECT_EQ(MailsGetLastErrorCode(), 32773);
    m_box.Folder().Put("held.mes", "#To : a@y.org\r\n");
    {
        CFile holder;
        // The exclusive share mode makes the file unreadable to the export, which gives code
        // 32774, "Cant read .mes file". The scope closes the handle before the next step.
        ASSERT_TRUE(holder.Open(Win("held.mes").c_str(), CFile::modeRead | CFile::shareExclusive));
        EXPECT_FALSE(MailsSendMailFromFile(Win("held.mes").c_str()));
        EXPECT_EQ(MailsGetLastErrorCode(), 32774);
    }

    m_box.Folder().Put("gone.txt", "x");
    CMailData mail;
    mail.AddTo("a@y.org");
    mail.SetMessage("kept text");
    ASSERT_TRUE(mail.AddAttachment(Win("gone.txt").c_str()));
    // The attachment is deleted after AddAttachment accepted it, so the failure comes at send
    // time, with code 1, "Problem with file".
    std::filesystem::remove(Dir("gone.txt"));
    EXPECT_FALSE(MailsSendMailFromMailData(&mail));
    EXPECT_EQ(MailsGetLastErrorCode(), 1);
    EXPECT_EQ(Recorded(server), 0);
    ASSERT_EQ(Names(m_box.Folder(), "outbox"), std::set<std::string>{"~AT0.mes"});
    CMailData kept;
    ASSERT_TRUE(kept.ReadMesFile(Win("outbox\\~AT0.mes").c_str()));
    EXPECT_EQ(kept.GetMessage().str(), "kept text");
    // The kept mail stores only the attachment's file name, not its full path.
    EXPECT_EQ(kept.GetAttachment(0).str(), "gone.txt");
    // Sent again from the outbox: still refused, never a path the file names.
    EXPECT_FALSE(MailsSendMailFromFile(Win("outbox\\~AT0.mes").c_str()));
    EXPECT_EQ(MailsGetLastErrorCode(), 1);
    EXPECT_EQ(Recorded(server), 0);
    m_box.Folder().MakeFolder("queue");
    // A handwritten ".mes" that names an absolute path outside the sandbox as its attachment. It
    // is refused with code 1, and nothing reaches the server.
    m_box.Folder().Put("queue/~AT0.mes", "#To : a@y.org\r\n#Attachments : /etc/hostname\r\n");
    EXPECT_FALSE(MailsSendMailFromFile(Win("queue\\~AT0.mes").c_str()));
    EXPECT_EQ(MailsGetLastErrorCode(), 1);
    EXPECT_EQ(Recorded(server), 0);
}

// A folder of three: the second refused; two sent, false, its code stays.
TEST_F(MailsSendTest, SendMailsReportsAFailure)
{
    MailServer server(Dir("smtp"), "smtp");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    SendSession session;
    ASSERT_TRUE(UseServers(server.Port(), 110));
    ASSERT_TRUE(MailsSetOutDirectory(Win("outbox").c_str()));
    // Each mail is written as a ".mes" file into queue. The middle one goes to the address the
    // server refuses.
    for (const char* to : {"a@y.org", "refused@y.org", "c@y.org"}) {
        CMailData mail;
        mail.AddTo(to);
        ASSERT_TRUE(mail.WriteMesFile(Win("queue").c_str()));
    }
    EXPECT_FALSE(MailsSendMails(Win("queue").c_str()));
    // The refused mail's code 7 is still reported after the third mail has been sent successfully.
    EXPECT_EQ(MailsGetLastErrorCode(), 7);
    EXPECT_EQ(Delivered(server), (std::multiset<std::string>{"a@y.org", "c@y.org"}));
    // Queue ends empty: the two sent mails are gone from it, and the refused one is in the outbox.
    EXPECT_TRUE(Names(m_box.Folder(), "queue").empty());
    EXPECT_EQ(Names(m_box.Folder(), "outbox").size(), 1u);
    // A folder that does not exist counts as nothing to send: true, with code 0.
    EXPECT_TRUE(MailsSendMails(Win("nowhere").c_str()));
    EXPECT_EQ(MailsGetLastErrorCode(), 0);
}

// Receiving: each message a ".mes" file and an entry, deleted on the server;
// one whose part cannot be decoded stays there and out of the list.
TEST_F(MailsSendTest, ReceiveFilesEachMessage)
{
    // The POP3 server accepts a plain login for the user and password that UseServers passes.
    MailServer server(Dir("pop3"), "pop3 plain pupil s3cret");
    ASSERT_TRUE(server.Started()) << "dovecot (scripts/install-deps)";
    SendSession session;
    // SMTP port 25 is never used by this test.
    ASSERT_TRUE(UseServers(25, server.Port()));
    ASSERT_TRUE(MailsSetReceptionDirectory(Win("inbox").c_str()));
    m_box.Folder().Put("m1.eml", "From: Tutor <tutor@y.org>\r\nTo: <ann@x.org>\r\nSubject: Reply\r\n\r\nWell done.\r\n");
    m_box.Folder().Put("m2.eml",
                       "From: tutor@y.org\r\nTo: <ann@x.org>\r\nSubject: Files\r\nContent-Type: multipart/mixed;\r\n"
                       "\tboundary=\"XX\"\r\n\r\npreamble\r\n--XX\r\nContent-Type: application/octet-stream;\r\n"
                       "\tname=\"notes.txt\"\r\nContent-Transfer-Encoding: base64\r\n\r\naGVsbG8=\r\n\r\n--XX--\r\n");
    // m3 differs from m2 only in its attachment body, which cannot be decoded.
    m_box.Folder().Put("m3.eml",
                       "From: tutor@y.org\r\nTo: <ann@x.org>\r\nSubject: Bad\r\nContent-Type: multipart/mixed;\r\n"
                       "\tboundary=\"XX\"\r\n\r\npreamble\r\n--XX\r\nContent-Type: application/octet-stream;\r\n"
                       "\tname=\"bad.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\naGV*sbG8=\r\n\r\n--XX--\r\n");
    for (const char* name : {"m1.eml", "m2.eml", "m3.eml"}) ASSERT_TRUE(server.Deliver(Dir(name)));
    const auto temp = Names(m_box.Folder(), "temp");
    CMailDataArray mails;
    ASSERT_TRUE(MailsReceiveMails(&mails)) << MailsGetLastErrorCode();
    ASSERT_EQ(mails.GetSize(), 2);
    std::map<std::string, CMailData*> bySubject;
    // Subjects keep the space that follows "Subject:", so the keys start with a space.
    for (int i = 0; i < mails.GetSize(); ++i) bySubject[mails.GetAt(i)->GetSubject().str()] = mails.GetAt(i);
    ASSERT_EQ(bySubject.count(" Reply"), 1u);
    ASSERT_EQ(bySubject.count(" Files"), 1u);
    EXPECT_EQ(bySubject[" Reply"]->GetFromAddress().str(), "tutor@y.org");
    EXPECT_EQ(bySubject[" Reply"]->GetTo(0).str(), "ann@x.org");
    EXPECT_EQ(bySubject[" Files"]->GetAttachment(0).str(), "notes.txt");
    CString stored;
    ASSERT_TRUE(ReadBinaryFile(bySubject[" Files"]->GetAttachmentCopy(0), stored));
    EXPECT_EQ(stored.str(), "hello");
    EXPECT_EQ(Names(m_box.Folder(), "inbox").size(), 3u);  // two mails, one attachment
    // Only the undecodable m3 is left on the server; the other two were deleted after being filed.
    EXPECT_EQ(server.Count(), 1);
    EXPECT_EQ(Names(m_box.Folder(), "temp"), temp);

    // The reception folder as the list gives it back.
    CMailDataArray listed;
    // The list is built from the reception folder, so it holds the same two mails.
    ASSERT_TRUE(MailsGetMails(&listed));
    EXPECT_EQ(listed.GetSize(), 2);
}

// No POP3 host: true at once; MAPI and Notes receive nothing.
TEST_F(MailsSendTest, ReceiveWithoutPop3)
{
    SendSession session;
    CMailDataArray mails;
    // No POP3 host has been set yet, so the call returns true at once.
    EXPECT_TRUE(MailsReceiveMails(&mails));
    ASSERT_TRUE(MailsSetReceptionDirectory(Win("inbox").c_str()));
    // For MAPI and then Notes: select it, switch to SMTP/POP3 on port 1, and select it again.
    // Receiving then still gives an empty list.
    for (bool (*use)() : {&MailsUseMAPI, &MailsUseNOTES}) {
        ASSERT_TRUE(use());
        ASSERT_TRUE(MailsUseSMTP_POP("127.0.0.1", 1, "u", "p", "127.0.0.1", 1, CxWcpString("", 1252), nullptr, 0));
        ASSERT_TRUE(use());
        EXPECT_TRUE(MailsReceiveMails(&mails));
        EXPECT_EQ(mails.GetSize(), 0);
    }
}
