// TLS before any password or mail leaves: a server that offers no STLS or
// STARTTLS (stripped by a man in the middle, CAPA or EHLO refused) is left
// before USER, PASS, MAIL or DATA, with the server and the reason named;
// clear text only where the setting "Tls" allows it for this machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPop3Client.h"
#include "CSmtpClient.h"
#include "FailureCause.h"
#include "LoopbackServer.h"
#include "MailAccounts.h"
#include "MailTestSupport.h"

namespace {

using LS = LoopbackServer;

std::string PortText(unsigned short port) { return "127.0.0.1:" + std::to_string(port); }

// The sandbox is not set to allow clear text here, so each test starts under the default policy
// until it calls AllowLocalPlain itself.
class MailTlsTest : public ::testing::Test {
protected:
    MailTlsTest() { RegisterMailMessages(); }
    // Maps a name to a Linux path inside the sandbox folder, which the real servers use as their
    // working folder.
    std::string Dir(const std::string& name) const { return m_sandbox.Folder().Linux(name); }
    MailSandbox m_sandbox;
};

TEST(MailTlsHosts, OnlyThisMachineIsLocal)
{
    const std::vector<std::pair<const char*, bool>> rows = {
        {"localhost", true},  {"127.0.0.1", true},     {"127.255.3.9", true}, {"::1", true},
        {"[::1]", true},      {"127.0.0.1.evil", false}, {"127.1", false},    {"127.0.0.1000", false},
        {"10.0.0.1", false},  {"localhost.example.org", false}, {"", false},  {"mail.example.org", false},
    };
    // Streaming the host names the row that failed.
    for (const auto& [host, local] : rows) EXPECT_EQ(IsLocalMailHost(host), local) << host;
}

TEST_F(MailTlsTest, PolicyAndRefusal)
{
    // The same CString is passed to every MayGoPlain call below and holds the text of the last
    // refusal.
    CString refusal;
    // The default: required, for this machine too.
    EXPECT_EQ(GetMailTlsPolicy(), MailTlsPolicy::Required);
    // Cleared first, so the cause compared two lines later can only come from this refusal.
    ClearFailureCause();
    EXPECT_FALSE(MayGoPlain("127.0.0.1", 110, "offers no STLS", refusal));
    EXPECT_EQ(refusal.str(), "TLS required: 127.0.0.1:110 offers no STLS; nothing was sent");
    EXPECT_EQ(GetFailureCause().reason, refusal.str());
    // Clear text to this machine only, when set so.
    m_sandbox.AllowLocalPlain();
    EXPECT_EQ(GetMailTlsPolicy(), MailTlsPolicy::LocalPlain);
    // Even when clear text is allowed, the decision is announced on standard error, so that stream
    // is captured and searched.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(MayGoPlain("localhost", 25, "offers no STARTTLS", refusal));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("localhost:25 offers no STARTTLS: going on without TLS, in clear"), std::string::npos) << said;
    // Refused even under LocalPlain, because this host is not on this machine.
    EXPECT_FALSE(MayGoPlain("mail.example.org", 25, "offers no STARTTLS", refusal));
    EXPECT_NE(refusal.Find("mail.example.org:25 offers no STARTTLS"), -1) << refusal.c_str();
    EXPECT_NE(refusal.Find("only to a server on this machine"), -1) << refusal.c_str();
}

// A POP3 server without STLS (stripped from CAPA, or CAPA refused) never
// receives USER or PASS.
TEST_F(MailTlsTest, Pop3WithoutStlsGetsNoPassword)
{
    struct Row {
        const char* name;
        std::vector<LS::Step> script;
        const char* reason;
    };
    // Both scripts would answer USER and PASS with +OK, so only the client's own refusal keeps the
    // password off the wire.
    const std::vector<Row> rows = {
        {"STLS stripped from CAPA",
         {LS::Send("+OK ready\r\n"), LS::Line(), LS::Send("+OK\r\nUSER\r\nTOP\r\n.\r\n"), LS::Line(), LS::Send("+OK\r\n"),
          LS::Line(), LS::Send("+OK\r\n")},
         "offers no STLS"},
        {"CAPA -ERR",
         {LS::Send("+OK ready\r\n"), LS::Line(), LS::Send("-ERR no CAPA\r\n"), LS::Line(), LS::Send("+OK\r\n"), LS::Line(),
          LS::Send("+OK\r\n")},
         "answers CAPA with -ERR"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LS server(row.script);
        CString why;
        {
            CPop3Client client;
            client.SetTimeout(2000);
            EXPECT_FALSE(client.Login("127.0.0.1", server.Port(), "pupil", "s3cret"));
            EXPECT_EQ(client.GetLastError(), CPop3Client::kNoConnection);
            EXPECT_FALSE(client.IsConnected());
            why = client.GetTlsError();
        }
        ASSERT_TRUE(server.WaitFinished());
        // An exact match: the client sent CAPA and then QUIT, with no STLS, USER or PASS in
        // between.
        EXPECT_EQ(server.Received(), "CAPA\r\nQUIT\r\n");
        EXPECT_EQ(server.Received().find("s3cret"), std::string::npos);
        // The TLS error must name both this server's address and port and the reason given in the
        // row.
        EXPECT_NE(why.Find(PortText(server.Port()).c_str()), -1) << why.c_str();
        EXPECT_NE(why.Find(row.reason), -1) << why.c_str();
    }
}

// An SMTP server without STARTTLS (stripped from EHLO, or EHLO refused)
// never receives MAIL, RCPT or DATA.
TEST_F(MailTlsTest, SmtpWithoutStartTlsGetsNoMail)
{
    struct Row {
        const char* name;
        std::vector<LS::Step> script;
        const char* reason;
    };
    // The tail of a script that would accept MAIL, RCPT and DATA and queue the message. It is
    // appended to each start, so a client that went on anyway would succeed.
    const std::vector<LS::Step> accepting = {LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ok\r\n"),
                                             LS::Line(), LS::Send("354 go\r\n"), LS::Until("\r\n.\r\n"),
                                             LS::Send("250 queued\r\n")};
    // Takes the start by value and appends the accepting steps to that copy.
    auto with = [&](std::vector<LS::Step> start) {
        start.insert(start.end(), accepting.begin(), accepting.end());
        return start;
    };
    const std::vector<Row> rows = {
        {"STARTTLS stripped from EHLO", with({LS::Send("220 hi ESMTP\r\n"), LS::Line(), LS::Send("250-hi\r\n250 8BITMIME\r\n")}),
         "offers no STARTTLS"},
        {"EHLO refused", with({LS::Send("220 hi\r\n"), LS::Line(), LS::Send("502 no\r\n"), LS::Line(), LS::Send("250 ok\r\n")}),
         "refuses EHLO"},
    };
    // The body is recognisable, so the test can check that its text never reaches the server.
    m_sandbox.Folder().Put("message.eml", "Subject: marks\r\n\r\nsecret marks\r\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LS server(row.script);
        CString why;
        {
            CSmtpClient client(nullptr, nullptr, nullptr);
            client.SetTimeout(2000);
            EXPECT_FALSE(client.Connect("127.0.0.1", server.Port()));
            EXPECT_EQ(client.GetLastError(), CSmtpClient::kNoConnection);
            why = client.GetTlsError();
            // Sending after the refused Connect must fail as well, and send nothing more.
            EXPECT_FALSE(client.SendFile("a@x.org", "b@y.org", m_sandbox.Folder().Win("message.eml")));
        }
        ASSERT_TRUE(server.WaitFinished());
        const std::string got = server.Received();
        // rfind at position 0 is a prefix test: the first command sent is EHLO. Together with HELO
        // in the list below, this shows that a refused EHLO does not fall back to HELO.
        EXPECT_EQ(got.rfind("EHLO ", 0), 0u) << got;
        EXPECT_TRUE(got.ends_with("\r\nQUIT\r\n")) << got;
        for (const char* never : {"HELO", "MAIL FROM", "RCPT", "DATA", "secret marks"})
            EXPECT_EQ(got.find(never), std::string::npos) << never << " in " << got;
        EXPECT_NE(why.Find(PortText(server.Port()).c_str()), -1) << why.c_str();
        EXPECT_NE(why.Find(row.reason), -1) << why.c_str();
    }
}

// The real servers of scripts/mail-server without TLS: nothing reaches them.
TEST_F(MailTlsTest, RealServersInClearAreLeft)
{
    MailServer smtp(Dir("smtp"), "smtp");
    // Started is false when the server program could not run; the message names the dependency to
    // install.
    ASSERT_TRUE(smtp.Started()) << "aiosmtpd (scripts/install-deps)";
    {
        CSmtpClient client(nullptr, nullptr, nullptr);
        EXPECT_FALSE(client.Connect("127.0.0.1", smtp.Port()));
        EXPECT_NE(client.GetTlsError().Find("offers no STARTTLS"), -1) << client.GetTlsError().c_str();
    }
    // The SMTP server's folder has no mails/1.env, so it stored nothing.
    EXPECT_FALSE(smtp.Exists("mails/1.env"));

    MailServer pop(Dir("pop3"), "pop3 plain pupil s3cret");
    ASSERT_TRUE(pop.Started()) << "dovecot (scripts/install-deps)";
    {
        CPop3Client client;
        EXPECT_FALSE(client.Login("127.0.0.1", pop.Port(), "pupil", "s3cret"));
        EXPECT_EQ(client.GetLastError(), CPop3Client::kNoConnection);
        // For POP3 the reason only has to mention STLS.
        EXPECT_NE(client.GetTlsError().Find("STLS"), -1) << client.GetTlsError().c_str();
    }
    // Dovecot logs a log-in by its user name: none happened.
    EXPECT_EQ(pop.File("server.log").find("user=<pupil>"), std::string::npos) << pop.File("server.log");
}

}  // namespace
