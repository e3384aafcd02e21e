// The mailbox over real peers: items sent to aiosmtpd, which delivers them
// into the Maildir dovecot serves; POP3 receiving of items, plain messages
// and failures; the learner-tutor road and back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CMailBox.h"
#include "CMailItemHeader.h"
#include "CMailItemMessage.h"
#include "CMailItemSender.h"
#include "CMailItemUserFiles.h"
#include "CPtrArray.h"
#include "CxThreadLog.h"
#include "FailureCause.h"
#include "LoopbackServer.h"
#include "MailAccounts.h"
#include "MailTestSupport.h"
#include "Postbridge.h"
#include "Synchronization.h"

namespace {

// The password appears only in server set-ups and POP sources; the first test searches every
// sandbox file for it, so it must be a string that would not turn up there by chance.
constexpr const char* kRoadPassword = "s3cret-road";

// A learner's mail item file.
void WriteRoadItem(const CString& path, DWORD number)
{
    // The item is opened with the flags (false, true), then its type, header and message are
    // written in that order and it is closed; an ASSERT failure here returns only from this
    // helper, so the calling test carries on with a partial file.
    CMailItem item;
    ASSERT_TRUE(item.Open(path, false, true));
    ASSERT_TRUE(SetMessageType(item, MAIL_TYPE_LEARNER));
    CMailItemHeader header;
    // The same number serves as the header's item id and the message number, so a test can give
    // one value and check it through either.
    header.m_ItemId = number;
    ASSERT_TRUE(header.Write(item));
    CMailItemMessage message;
    message.m_Number = number;
    message.m_DisplayName = CxWcpString("road", 1252);
    message.m_Reference = CxWcpString("ref", 1252);
    ASSERT_TRUE(message.Write(item));
    ASSERT_TRUE(item.Close());
}

// A MIME message of the given parts: {file name or "" for text, bytes}.
std::string RoadMessage(const std::vector<std::pair<std::string, std::string>>& parts)
{
    std::string m = "From: <tutor@x.org>\r\nTo: <pupil@x.org>\r\nSubject: road\r\nMIME-Version: 1.0\r\n"
                    "Content-Type: multipart/mixed; boundary=\"BOUND\"\r\n\r\npreamble\r\n";
    // The standard base64 alphabet, as the part's Content-Transfer-Encoding header announces.
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (const auto& [name, bytes] : parts) {
        m += "--BOUND\r\n";
        // An empty name makes a text/plain part whose bytes go in verbatim, so {"", ""} adds an
        // empty text part next to an attachment.
        if (name.empty()) {
            m += "Content-Type: text/plain\r\n\r\n" + bytes + "\r\n";
            continue;
        }
        m += "Content-Type: application/octet-stream; name=\"" + name +
             "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + name +
             "\"\r\n\r\n";
        std::string b64;
        // Each group of three bytes is packed into a 24-bit v and cut into four 6-bit indexes;
        // with two bytes left the fourth character becomes '=', with one byte left the third and
        // fourth do.
        for (size_t i = 0; i < bytes.size(); i += 3) {
            const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                               (i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0);
            b64 += digits[(v >> 18) & 63];
            b64 += digits[(v >> 12) & 63];
            b64 += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
            b64 += i + 2 < bytes.size() ? digits[v & 63] : '=';
            // A line break after every 19th group keeps encoded lines at 76 characters.
            if ((i / 3 + 1) % 19 == 0) b64 += "\r\n";
        }
        m += b64 + "\r\n";
    }
    // The closing boundary ends the multipart body after the last part.
    return m + "--BOUND--\r\n";
}

}  // namespace

// Each test gets a fresh sandbox for the mailbox and a separate folder for server data, and it
// must call Open before using Box, List or Stored.
class MailBoxRoadTest : public ::testing::Test {
protected:
    // The mutex is created unowned and unnamed and handed to MTAddNew before anything else runs;
    // local plain log-ins are allowed for the loopback servers.
    MailBoxRoadTest() : m_mutex(CreateMutex(nullptr, FALSE, nullptr))
    {
        MTAddNew(m_mutex);
        m_sandbox.AllowLocalPlain();
    }
    // Teardown runs in reverse order: MTRemove comes before the handle is closed.
    ~MailBoxRoadTest() override
    {
        (void)MTRemove();
        (void)CloseHandle(m_mutex);
    }
    const TestFolder& F() const { return m_sandbox.Folder(); }
    std::string Dir(const std::string& name) const { return m_servers.Linux(name); }
    // This dereferences the session's mailbox without any check, so it is only valid after Open
    // has succeeded.
    CMailBox& Box() { return *FindSession()->m_MailBox; }
    CMailItemList& List() { return Box().GetItemList(); }
    void Open(const char* user) { ASSERT_TRUE(PostbridgeOpenMailBox(F().Win("base"), user)); }
    // The item file bytes of an entry.
    std::string Stored(DWORD position)
    {
        // The path is built from m_user, so m_user must name the mailbox that is open at the time.
        return F().Get("base/" + m_user + "/mailbox/" + std::string(List().EntryAt(position)->m_FileName.c_str()));
    }
    // The attachment of a recorded mail as python3's email package gives it.
    std::string Extracted(const MailServer& server, int n)
    {
        // The extracted bytes go into the server folder, outside the sandbox.
        const std::string out = Dir("extracted.bin");
        const std::string script =
            "import email, sys\n"
            "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
            "parts = [p for p in m.walk() if p.get_filename()]\n"
            "open(sys.argv[2], 'wb').write(parts[0].get_payload(decode=True) if len(parts) == 1 else b'')\n";
        // The script writes the payload only when the mail has exactly one part with a filename;
        // otherwise it writes nothing, so the comparison with the stored item fails.
        const std::string command = "/usr/bin/python3 -c " + MailShellQuote(script) + " " +
                                    MailShellQuote(Dir("smtp") + "/mails/" + std::to_string(n) + ".eml") + " " +
                                    MailShellQuote(out);
        (void)server;
        // This sentinel can never equal the bytes of an item, so a python failure shows up as a
        // mismatch rather than as a crash.
        if (std::system(command.c_str()) != 0) return "<python failed>";
        return MailReadAll(out);
    }
    std::string Deliver(const MailServer& pop, const std::string& name, const std::string& message)
    {
        const std::string path = Dir(name);
        // The temporary ofstream is closed at the end of this statement, so the file is complete
        // before the server is asked to deliver it.
        std::ofstream(path, std::ios::binary) << message;
        EXPECT_TRUE(pop.Deliver(path)) << name;
        return path;
    }

    MailSandbox m_sandbox;
    TestFolder m_servers;  // outside the sandbox: no password may reach the sandbox
    HANDLE m_mutex;
    std::string m_user = "pupil";
};

TEST_F(MailBoxRoadTest, Pop3MessagesBecomeItemsOrPlainMessages)
{
    // The server is started with one plain account, pupil, whose password is the road password.
    MailServer pop(Dir("pop3"), std::string("pop3 plain pupil ") + kRoadPassword);
    ASSERT_TRUE(pop.Started()) << "dovecot is needed (scripts/install-deps)";
    // The mail log is written into the sandbox.
    MailsInitializexLogFile(CxThreadObjects::Register(F().Win("logs"), "~", 3));
    Open("pupil");
    const CString itemPath = F().Win("road.am6");
    WriteRoadItem(itemPath, 501);
    const std::string item = F().Get("road.am6");

    // A failed log-in only skips its source.
    PostbridgeAddProtocolPopIn("127.0.0.1", pop.Port(), "pupil", "wrong");
    // The sources are added in this order, so the one with the wrong password is tried first and
    // fails at log-in, while this one still receives.
    PostbridgeAddProtocolPopIn("127.0.0.1", pop.Port(), "pupil", kRoadPassword);
    (void)Deliver(pop, "only-item.eml", RoadMessage({{"", ""}, {"mail.am6", item}}));
    (void)Deliver(pop, "text.eml", RoadMessage({{"", "just words"}}));
    (void)Deliver(pop, "both.eml", RoadMessage({{"mail.am6", item}, {"notes.txt", "not an item"}}));
    // The receive reports failure because one source failed, yet the good source empties the
    // server.
    EXPECT_FALSE(PostbridgeReceiveMails());
    EXPECT_EQ(pop.Count(), 0);
    // The three messages yield four entries, two learner items and two text messages.
    ASSERT_EQ(List().GetCount(), 4u);
    std::multiset<DWORD> types;
    for (DWORD i = 0; i < 4; ++i) types.insert(List().EntryAt(i)->m_MessageType);
    EXPECT_EQ(types, (std::multiset<DWORD>{MAIL_TYPE_LEARNER, MAIL_TYPE_LEARNER, MAIL_TYPE_TEXT, MAIL_TYPE_TEXT}));
    for (DWORD i = 0; i < 4; ++i) {
        const CMailBoxEntry* entry = List().EntryAt(i);
        // Every received entry starts out unread.
        EXPECT_NE(entry->m_Attributes & CMailBoxEntry::ATTR_UNREAD, 0) << i;
        if (entry->m_MessageType == MAIL_TYPE_TEXT) {
            // A text entry's message text keeps the mail's headers, so each one contains the
            // Subject line.
            EXPECT_NE(std::string(PostbridgeGetItemMessageText(static_cast<LONG>(i)).ToMultiByte(1252).c_str())
                          .find("Subject: road"),
                      std::string::npos);
        }
    }
    // Exactly one text entry holds the words of text.eml.
    int withWords = 0;
    for (DWORD i = 0; i < 4; ++i)
        if (List().EntryAt(i)->m_MessageType == MAIL_TYPE_TEXT)
            withWords += std::string(PostbridgeGetItemMessageText(static_cast<LONG>(i)).ToMultiByte(1252).c_str())
                                 .find("just words") != std::string::npos;
    EXPECT_EQ(withWords, 1);

    // A mailbox that cannot store: the message stays on the server.
    const CString folder = Box().GetFolder();
    // The index is closed and reloaded with true as its second argument, which puts the mailbox in
    // the state where storing fails; the same folder is kept.
    ASSERT_TRUE(Box().CloseIndex(false));
    ASSERT_TRUE(Box().LoadIndex(folder, true, 10, 10));
    (void)Deliver(pop, "kept.eml", RoadMessage({{"mail.am6", item}}));
    EXPECT_FALSE(PostbridgeReceiveMails());
    // The one message that could not be stored is still on the server.
    EXPECT_EQ(pop.Count(), 1);
    ASSERT_TRUE(Box().CloseIndex(false));
    ASSERT_TRUE(Box().LoadIndex(folder, false, 10, 10));
    std::vector<std::unique_ptr<PopInProtocol>>& sources = FindSession()->m_PopInProtocols;
    // The wrong-password source sits first because it was added first; removing it lets the next
    // receive report success.
    sources.erase(sources.begin());  // the wrong password
    EXPECT_TRUE(PostbridgeReceiveMails());
    EXPECT_EQ(pop.Count(), 0);
    // The four earlier entries plus the one kept message.
    EXPECT_EQ(List().GetCount(), 5u);

    // The failures are in the mail log, no password in any file of the
    // sandbox (log, index, items, temporary).
    std::string log;
    // The password check covers every file in the sandbox; the text of the log files under logs/
    // is gathered for the two searches below.
    for (const auto& [name, bytes] : MailFolderFiles(F())) {
        EXPECT_EQ(bytes.find(kRoadPassword), std::string::npos) << name;
        if (name.rfind("logs/", 0) == 0) log += bytes;
    }
    // This line comes from the wrong-password source.
    EXPECT_NE(log.find("PostbridgeReceiveMails: cannot log in to pupil@127.0.0.1:"), std::string::npos) << log;
    // This line comes from the receive that could not store its message.
    EXPECT_NE(log.find("PostbridgeReceiveMails: message 1 of pupil@127.0.0.1:"), std::string::npos) << log;
}

TEST_F(MailBoxRoadTest, SmtpDescriptorsDeliverTheItem)
{
    MailServer smtp(Dir("smtp"), "smtp");
    ASSERT_TRUE(smtp.Started()) << "aiosmtpd is needed (scripts/install-deps)";
    Open("pupil");
    F().MakeFolder("out");
    const CString source = F().Win("mail.am6");
    WriteRoadItem(source, 1);
    // Each call queues the same source item with the given descriptors; an ASSERT failure returns
    // only from the lambda.
    const auto add = [&](std::vector<std::string> descriptors) {
        CStringArray list;
        for (const auto& d : descriptors) list.Add(CString(d.c_str()));
        ASSERT_TRUE(PostbridgeAddNewMail(source, &list, nullptr));
    };
    const std::string port = std::to_string(smtp.Port());
    // A seven-field descriptor with an explicit server and port; the .env check below shows that
    // its fifth field becomes the envelope sender.
    add({"1|tutor@x.org|127.0.0.1|" + port + "|pupil@x.org|1252|Pupil"});
    ASSERT_TRUE(SetDefaultSmtpAccount("127.0.0.1", "default@x.org", smtp.Port(), "Default"));
    add({"1|tutor@x.org|ignored|1|x|1252"});  // six fields: the default account
    ASSERT_TRUE(PostbridgeSendMails());
    // Both queued items go out, so no unsent ids remain.
    EXPECT_EQ(PostbridgeGetSentItems()->GetSize(), 2);
    EXPECT_EQ(List().m_UnsentIds.GetSize(), 0);
    std::set<std::string> from;
    // Which mail matches which entry is not fixed, so each mail is compared with either stored
    // item, and the senders are collected in a set.
    for (int n = 1; n <= 2; ++n) {
        std::istringstream lines(smtp.File("mails/" + std::to_string(n) + ".env"));
        std::string line;
        // The first line of a recorded envelope has the form "from <sender>".
        std::getline(lines, line);
        from.insert(line);
        // The same bytes come out of the mail as are stored in the mailbox.
        const std::string got = Extracted(smtp, n);
        EXPECT_TRUE(got == Stored(0) || got == Stored(1)) << n;
    }
    EXPECT_EQ(from, (std::set<std::string>{"from pupil@x.org", "from default@x.org"}));

    // Folder and SMTP with the server down: the copy is made, the item waits;
    // the next send serves SMTP alone.
    std::string laterPort;
    {
        // Once this block ends the server is gone, leaving a port that refuses connections.
        MailServer stopped(Dir("stopped"), "smtp");  // its port, with nobody listening once it is gone
        ASSERT_TRUE(stopped.Started());
        laterPort = std::to_string(stopped.Port());
    }
    // One item gets two descriptors: a copy into the out folder, and SMTP to the dead port.
    add({"3|" + std::string(F().Win("out")), "1|tutor@x.org|127.0.0.1|" + laterPort + "|pupil@x.org|1252|Pupil"});
    ASSERT_TRUE(PostbridgeSendMails());
    // The folder copy counts as sent and the SMTP attempt as not sent; the item, entry 2, stays
    // flagged unsent.
    EXPECT_EQ(PostbridgeGetSentItems()->GetSize(), 1);
    EXPECT_EQ(PostbridgeGetNotSentItems()->GetSize(), 1);
    ASSERT_EQ(List().m_UnsentIds.GetSize(), 1);
    EXPECT_NE(List().EntryAt(2)->m_Attributes & CMailBoxEntry::ATTR_UNSENT, 0);
    const std::string copied = "out/" + std::string(List().EntryAt(2)->m_FileName.c_str());
    EXPECT_TRUE(MailExists(F(), copied));
    // The copy is deleted so that the check after the next send shows no second copy is made.
    std::filesystem::remove(F().Linux(copied));
    // Judging by mails/3.env arriving on the live server, the descriptor given first replaces the
    // dead-port descriptor for unsent items.
    PostbridgeChangeOutProtocolForUnsentMessages(("1|tutor@x.org|127.0.0.1|" + port + "|pupil@x.org|1252|Pupil").c_str(),
                                                 ("1|tutor@x.org|127.0.0.1|" + laterPort + "|pupil@x.org|1252|Pupil").c_str());
    ASSERT_TRUE(PostbridgeSendMails());
    EXPECT_EQ(PostbridgeGetSentItems()->GetSize(), 1);
    EXPECT_EQ(PostbridgeGetNotSentItems()->GetSize(), 0);
    // The resend serves SMTP only; the folder copy is not made again.
    EXPECT_FALSE(MailExists(F(), copied));
    EXPECT_EQ(List().m_UnsentIds.GetSize(), 0);
    EXPECT_EQ(List().EntryAt(2)->m_Attributes & CMailBoxEntry::ATTR_UNSENT, 0);
    // The third mail is recorded by the live server.
    EXPECT_TRUE(smtp.Exists("mails/3.env"));
}

TEST_F(MailBoxRoadTest, LearnerToTutorAndBack)
{
    MailServer tutorPop(Dir("tutor-pop3"), std::string("pop3 plain tutor ") + kRoadPassword);
    MailServer pupilPop(Dir("pupil-pop3"), std::string("pop3 plain pupil ") + kRoadPassword);
    ASSERT_TRUE(tutorPop.Started() && pupilPop.Started()) << "dovecot is needed (scripts/install-deps)";
    // Each SMTP server delivers into the Maildir of the matching POP3 server, so what is sent to
    // the tutor can then be received from tutorPop.
    MailServer toTutor(Dir("smtp"), "smtp plain " + MailShellQuote(Dir("tutor-pop3")));
    MailServer toPupil(Dir("smtp-pupil"), "smtp plain " + MailShellQuote(Dir("pupil-pop3")));
    ASSERT_TRUE(toTutor.Started() && toPupil.Started()) << "aiosmtpd is needed (scripts/install-deps)";

    // The learner writes a mail with a tracking file and sends it.
    Open("pupil");
    F().Put("lesson.trk", "tracking of lesson 3");
    CMailItemValue value;
    CStringArray none, tracking;
    tracking.Add(F().Win("lesson.trk"));
    const std::string toTutorDescriptor =
        "1|tutor@x.org|127.0.0.1|" + std::to_string(toTutor.Port()) + "|pupil@x.org|1252|Pupil";
    // The learner's mail carries number 3003, reference "lesson-3", display name "Lesson 3" and
    // the tracking file, and is addressed to the tutor through toTutor.
    ASSERT_TRUE(PostbridgePupilWriteMail(3003, CxWcpString("lesson-3", 1252), CxWcpString("Lesson 3", 1252), 0, 1,
                                         CxWString("please check", 1252), value, 2, "", "", none, tracking, none, "",
                                         toTutorDescriptor.c_str(), 100));
    ASSERT_TRUE(PostbridgeSendMails());
    ASSERT_EQ(PostbridgeGetSentItems()->GetSize(), 1);
    // Delivery is direct: the mail is already waiting on the tutor's POP3 server.
    EXPECT_EQ(tutorPop.Count(), 1);

    // The tutor receives it, takes the tracking file out and replies.
    m_user = "tutor";
    // m_user is switched first, so Stored would resolve paths in the tutor's mailbox.
    Open("tutor");
    PostbridgeAddProtocolPopIn("127.0.0.1", tutorPop.Port(), "tutor", kRoadPassword);
    ASSERT_TRUE(PostbridgeReceiveMails());
    EXPECT_EQ(tutorPop.Count(), 0);
    ASSERT_EQ(List().GetCount(), 1u);
    EXPECT_EQ(PostbridgeGetMessageType(0), MAIL_TYPE_LEARNER);
    EXPECT_EQ(std::string(PostbridgeGetItemMessageText(0).ToMultiByte(1252).c_str()), "please check");
    CxWcpString name;
    // Tracking file 0 of entry 0 is copied out, and its original name is returned in name.
    ASSERT_TRUE(PostbridgeGetUserTrackingFile(0, 0, &name, F().Win("tutor-copy.trk")));
    EXPECT_EQ(std::string(name.ToMultiByte().c_str()), "lesson.trk");
    EXPECT_EQ(F().Get("tutor-copy.trk"), "tracking of lesson 3");
    const std::string toPupilDescriptor =
        "1|pupil@x.org|127.0.0.1|" + std::to_string(toPupil.Port()) + "|tutor@x.org|1252|Tutor";
    ASSERT_TRUE(PostbridgeTutorReplyToMail(77, CxWcpString("Re: Lesson 3", 1252), CxWString("good work", 1252), none, 0,
                                           toPupilDescriptor.c_str()));
    ASSERT_TRUE(PostbridgeSendMails());
    // The reply goes through toPupil into the learner's Maildir.
    ASSERT_EQ(PostbridgeGetSentItems()->GetSize(), 1);

    // The learner gets the reply.
    m_user = "pupil";
    Open("pupil");
    PostbridgeAddProtocolPopIn("127.0.0.1", pupilPop.Port(), "pupil", kRoadPassword);
    ASSERT_TRUE(PostbridgeReceiveMails());
    ASSERT_EQ(List().GetCount(), 2u);
    // The reply is the second entry, after the learner's own sent mail.
    EXPECT_EQ(PostbridgeGetMessageType(1), MAIL_TYPE_TUTOR_REPLY);
    EXPECT_EQ(std::string(PostbridgeGetItemMessageText(1).ToMultiByte(1252).c_str()), "good work");
    // The sender record of the reply carries the number and reference of the learner's mail it
    // answers.
    CMailItem* reply = Box().OpenItem(List().IdAt(1), true);
    ASSERT_NE(reply, nullptr);
    CMailItemSender sender;
    ASSERT_TRUE(sender.Read(*reply));
    EXPECT_EQ(sender.m_AnsweredNumber, 3003u);
    EXPECT_EQ(std::string(sender.m_AnsweredReference.ToMultiByte().c_str()), "lesson-3");
    EXPECT_EQ(std::string(List().EntryAt(1)->m_DisplayName.ToMultiByte().c_str()), "Re: Lesson 3");
    // The reply file is valid for the learner's side.
    ASSERT_TRUE(Box().ExtractItemFile(List().IdAt(1), F().Win("reply.am6")));
    CxWcpString answered;
    EXPECT_TRUE(PostbridgePupilAm6IsValid(F().Win("reply.am6"), &answered));
    EXPECT_EQ(std::string(answered.ToMultiByte().c_str()), "lesson-3");
}

// A server that drips a message a byte at a time never holds a receive past
// the setting "ReceiveLimit": what is not in by then stays on the server,
// named with the reason, and the mailbox is as it was. Each byte comes well
// within the setting "Timeout", even on a loaded machine.
TEST_F(MailBoxRoadTest, SlowServerIsBoundedByTheReceiveLimit)
{
    // The imported ReceiveLimit matches the 2 s named in the expected reason, and Timeout is set
    // larger so that the gap between dripped bytes never trips it.
    m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"Timeout\"=dword:00001388\r\n"
                     "\"ReceiveLimit\"=dword:000007d0\r\n");
    using LS = LoopbackServer;
    // A scripted exchange in which each Line waits for one client line; the replies have the
    // shapes of a POP3 greeting, a refused CAPA, USER and PASS, STAT announcing 3 messages, UIDL
    // and LIST for message 1, then a RETR answer sent slowly.
    LS server({LS::Send("+OK ready\r\n"), LS::Line(), LS::Send("-ERR no CAPA\r\n"), LS::Line(), LS::Send("+OK\r\n"),
               LS::Line(), LS::Send("+OK logged in\r\n"), LS::Line(), LS::Send("+OK 3 3000\r\n"), LS::Line(),
               LS::Send("+OK 1 slow-1\r\n"), LS::Line(), LS::Send("+OK 1 1000\r\n"), LS::Line(), LS::SendSlow("+OK\r\n" + std::string(400, 's'), 50)});
    Open("pupil");
    // The snapshot is taken before receiving, to prove afterwards that the mailbox files are
    // unchanged.
    const auto before = F().Snapshot("base");
    PostbridgeAddProtocolPopIn("127.0.0.1", server.Port(), "pupil", kRoadPassword);
    // Clearing first means the cause read below comes only from this receive.
    ClearFailureCause();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PostbridgeReceiveMails());
    // The drip would take 20 s; the limit ends it after 2.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const std::string source = "pupil@127.0.0.1:" + std::to_string(server.Port());
    // The reason names the cut-off message and, since STAT announced 3, messages 2 to 3 as left
    // behind.
    EXPECT_EQ(GetFailureCause().reason,
              "message 1 of " + source + " did not arrive whole within the receive's limit of 2 s (setting ReceiveLimit): "
              "left on the server; the connection to " + source + " is lost: messages 2 to 3 stay on the server");
    EXPECT_EQ(List().GetCount(), 0u);
    EXPECT_EQ(F().Snapshot("base"), before);
    const std::string received = server.Received();
    // No DELE was sent, so nothing was removed from the server.
    EXPECT_EQ(received.find("DELE"), std::string::npos) << received;
}
