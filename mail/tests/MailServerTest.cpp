// The SMTP and POP3 clients against real servers on loopback (aiosmtpd and
// dovecot of scripts/mail-server), in clear and over TLS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CPop3Client.h"
#include "CSmtpClient.h"
#include "CWnd.h"
#include "MailAccounts.h"
#include "MailTestSupport.h"

namespace {

std::string Quote(const std::string& s) { return MailShellQuote(s); }

std::string Script() { return MailServerScript(); }

// Each test gets its own sandbox, a registry store and temporary folder that are reset when the
// fixture ends; the constructor calls RegisterMailMessages before any client is made.
class MailServerTest : public ::testing::Test {
protected:
    MailServerTest() { RegisterMailMessages(); }
    // The CA of the test certificates, trusted through the "CAFile" setting.
    void TrustTestCa(const std::string& folder)
    {
        // Makes the test certificates in the folder through the script's "certs" command,
        // discarding its output, and stops the test if the script exits non-zero.
        ASSERT_EQ(std::system((Script() + " certs " + Quote(folder) + " > /dev/null").c_str()), 0);
        // The CA path goes into a quoted REGEDIT4 string, so Escape puts a backslash before each
        // backslash and quote in it.
        m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"CAFile\"=\"" + Escape(folder + "/ca.pem") +
                         "\"\r\n");
    }
    static std::string Escape(const std::string& text)
    {
        std::string out;
        for (char c : text) out += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
        return out;
    }
    // The Linux path of a subfolder of the sandbox folder, used as the server's own folder.
    std::string Dir(const std::string& name) const { return m_sandbox.Folder().Linux(name); }
    MailSandbox m_sandbox;
};

// Lines holding ".", ".x" and "..two" make both clients stuff and unstuff dots; the server must
// store the message byte for byte, and POP3 returns it followed by ".\r\n".
const std::string kMessage =
    "From: a@x.org\r\nTo: b@y.org\r\nSubject: dots\r\n\r\nfirst\r\n.\r\n.x\r\n..two\r\nlast line\r\n";

TEST_F(MailServerTest, SmtpInClear)
{
    // This server offers no TLS, so speaking in clear to a local server must be allowed.
    m_sandbox.AllowLocalPlain();
    MailServer server(Dir("smtp"), "smtp");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    m_sandbox.Folder().Put("message.eml", kMessage);
    {
        CSmtpClient client(nullptr, nullptr, nullptr);
        ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
        ASSERT_TRUE(client.SendFile("a@x.org", "b@y.org", m_sandbox.Folder().Win("message.eml").c_str()));
        ASSERT_TRUE(client.Quit());
    }
    // The envelope file the server writes records the sender, the recipient and whether TLS was
    // used.
    EXPECT_EQ(server.File("mails/1.env"), "from a@x.org\nto b@y.org\ntls no\n");
    EXPECT_EQ(server.File("mails/1.eml"), kMessage);
}

TEST_F(MailServerTest, SmtpStartTls)
{
    // No clear text is allowed here, so Connect must complete STARTTLS against the trusted test
    // CA.
    TrustTestCa(Dir("smtp"));
    MailServer server(Dir("smtp"), "smtp tls");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    {
        CSmtpClient client(nullptr, nullptr, nullptr);
        ASSERT_TRUE(client.Connect("127.0.0.1", server.Port())) << client.GetTlsError();
        ASSERT_TRUE(client.SendMail("a@x.org", "b@y.org", kMessage.c_str()));
        ASSERT_TRUE(client.Quit());
    }
    EXPECT_EQ(server.File("mails/1.env"), "from a@x.org\nto b@y.org\ntls yes\n");
    EXPECT_EQ(server.File("mails/1.eml"), kMessage);
}

TEST_F(MailServerTest, SmtpUntrustedCertificate)
{
    TrustTestCa(Dir("smtp"));
    MailServer server(Dir("smtp"), "smtp untrusted");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    CSmtpClient client(nullptr, nullptr, nullptr);
    // A certificate that the test CA does not vouch for must make Connect fail with error 2, leave
    // the client disconnected, name "certificate" in the TLS error and deliver no mail.
    EXPECT_FALSE(client.Connect("127.0.0.1", server.Port()));
    EXPECT_EQ(client.GetLastError(), 2);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_NE(client.GetTlsError().Find("certificate"), -1) << client.GetTlsError().c_str();
    EXPECT_FALSE(server.Exists("mails/1.env"));
}

struct PopCase {
    const char* name;
    const char* mode;  // of the server
};

TEST_F(MailServerTest, Pop3LoginRetrieveDelete)
{
    // Three server modes: no TLS, STLS offered, and TLS required.
    const std::vector<PopCase> cases = {{"in clear", "plain"}, {"STLS offered", "tls"}, {"TLS required", "required"}};
    for (const PopCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Dir(std::string("pop3-") + c.mode);
        TrustTestCa(folder);
        // The imported setting stays for the later rows, as the sandbox lives for the whole test.
        if (std::string(c.mode) == "plain") m_sandbox.AllowLocalPlain();
        MailServer server(folder, std::string("pop3 ") + c.mode + " pupil s3cret");
        ASSERT_TRUE(server.Started()) << "dovecot (scripts/install-deps)";
        m_sandbox.Folder().Put("m1.eml", kMessage);
        m_sandbox.Folder().Put("m2.eml", "Subject: second\r\n\r\nbody\r\n");
        ASSERT_TRUE(server.Deliver(m_sandbox.Folder().Linux("m1.eml")));
        ASSERT_TRUE(server.Deliver(m_sandbox.Folder().Linux("m2.eml")));
        {
            CPop3Client client;
            ASSERT_TRUE(client.Login("127.0.0.1", server.Port(), "pupil", "s3cret")) << client.GetLastError() << " "
                                                                                     << client.GetTlsError().c_str();
            // Two messages were delivered, so STAT must count 2.
            WORD count = 0;
            ASSERT_TRUE(client.Stat(count));
            EXPECT_EQ(count, 2);
            CString message;
            ASSERT_TRUE(client.Retrieve(1, message));
            // The reader keeps the terminator, so the retrieved text is the stored message plus
            // ".\r\n".
            EXPECT_EQ(message.str(), kMessage + ".\r\n");
            ASSERT_TRUE(client.Delete(1));
            ASSERT_TRUE(client.Quit());
        }
        // DELE followed by QUIT must leave one message on the server.
        EXPECT_EQ(server.Count(), 1);
        // The password is in no line the server logged.
        EXPECT_EQ(server.File("server.log").find("s3cret"), std::string::npos);
    }
}

TEST_F(MailServerTest, Pop3WrongPassword)
{
    m_sandbox.AllowLocalPlain();
    MailServer server(Dir("pop3"), "pop3 plain pupil s3cret");
    ASSERT_TRUE(server.Started()) << "dovecot (scripts/install-deps)";
    // Everything the client prints is captured, so the test can check that the wrong password
    // appears in no output.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int error = 0;
    CString reply;
    {
        CPop3Client client;
        EXPECT_FALSE(client.Login("127.0.0.1", server.Port(), "pupil", "Wr0ng-s3cret"));
        error = client.GetLastError();
        reply = client.GetLastReply();
    }
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // A refused login must give error 5, and neither the printed output, the last reply nor the
    // server's log may contain the password.
    EXPECT_EQ(error, 5);
    EXPECT_EQ(out.find("Wr0ng"), std::string::npos);
    EXPECT_EQ(reply.Find("Wr0ng"), -1);
    EXPECT_EQ(server.File("server.log").find("Wr0ng"), std::string::npos);
}

}  // namespace
