// The SMTP client against a scripted server on loopback: each reply branch,
// the progress it reports, the bytes it sends, and a hostile peer.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CSmtpClient.h"
#include "CWnd.h"
#include "LocalHost.h"
#include "LoopbackServer.h"
#include "MailAccounts.h"
#include "MailTestSupport.h"

namespace {

using LS = LoopbackServer;

// Progress as "W<code>=<value>" (window) and "C<code>=<value>" (callback).
std::mutex g_progressLock;
// Filled by both RecordCallback and RecordingWindow under g_progressLock, in arrival order, so
// tests can compare the exact sequence of window and callback reports.
std::vector<std::string> g_progress;

// Has the signature SetCallback takes. It prefixes "C" and takes the same lock as the window
// handler, since both write g_progress.
void RecordCallback(LONG code, LONG value)
{
    std::lock_guard<std::mutex> hold(g_progressLock);
    g_progress.push_back("C" + std::to_string(code) + "=" + std::to_string(value));
}

// Moves the whole record out and returns it. The fixture and BodyInChunksWithProgress call it only
// to discard entries from earlier steps.
std::vector<std::string> TakeProgress()
{
    std::lock_guard<std::mutex> hold(g_progressLock);
    return std::move(g_progress);
}

// Its handler logs only the message id that GetSmtpProgressMessage returns, with wParam as the
// code and lParam as the value. Any other message is ignored and answered with 0.
class RecordingWindow : public CWnd {
public:
    RecordingWindow()
    {
        SetHandler([](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == GetSmtpProgressMessage()) {
                std::lock_guard<std::mutex> hold(g_progressLock);
                g_progress.push_back("W" + std::to_string(wParam) + "=" + std::to_string(lParam));
            }
            return 0;
        });
    }
};

// Ignores the lookup's return value and falls back to "localhost" when the name buffer is left
// empty. Expanded rows compare it against what the client sent after EHLO and HELO.
std::string LocalName()
{
    char name[129] = {};
    char address[260] = {};
    (void)GetLocalHostNameAndAddress(name, sizeof name, address, sizeof address);
    return *name ? name : "localhost";
}

class SmtpClientTest : public ::testing::Test {
protected:
    // Clears progress left over from an earlier test and calls AllowLocalPlain on the sandbox
    // before any client is built.
    SmtpClientTest()
    {
        RegisterMailMessages();
        TakeProgress();
        m_sandbox.AllowLocalPlain();
    }
    MailSandbox m_sandbox;
};

// What a row does with the client.
enum class Action { Connect, Send, SendQuit };

// One scripted dialogue. `result`, `error` and `connectedAfter` are checked against the last
// call's return, GetLastError and IsConnected after the action.
struct Row {
    const char* name;
    std::vector<LS::Step> script;
    Action action;
    bool result;
    int error;
    bool connectedAfter;
    std::string received;  // what the server got ("$H" for the local host name)
};

// Each pass searches again from the start and replaces the first "$H". For example, "EHLO
// $H\r\nHELO $H\r\n" with host "box" becomes "EHLO box\r\nHELO box\r\n".
std::string Expand(std::string text)
{
    const std::string host = LocalName();
    for (size_t at; (at = text.find("$H")) != std::string::npos;) text.replace(at, 2, host);
    return text;
}

// The greeting and EHLO of a plain server.
std::vector<LS::Step> Greeted(std::vector<LS::Step> rest)
{
    std::vector<LS::Step> steps = {LS::Send("220 test ESMTP\r\n"), LS::Line(), LS::Send("250-test\r\n250 HELP\r\n")};
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

// Each row gets a fresh server and client. The calls chain: Send rows need Connect to succeed and
// SendQuit rows need SendMail to succeed, so `result` is the return of the last call made. The
// body "Hi\r\n.\r\n.x\r\n" is dot-stuffed. Each line that starts with "." gains a second dot,
// giving "Hi\r\n..\r\n..x\r\n". Since the body already ends in CR LF, only ".\r\n" is appended.
TEST_F(SmtpClientTest, ReplyBranches)
{
    // The two commands that every row reaching RCPT expects, in the order sent.
    const std::string mailTo = "MAIL FROM: <a@x.org>\r\nRCPT TO: <b@y.org>\r\n";
    const std::vector<Row> rows = {
        {"greeting 421", {LS::Send("421 busy\r\n")}, Action::Connect, false, 3, false, ""},
        {"greeting in two lines", {LS::Send("220-a\r\n220 b\r\n"), LS::Line(), LS::Send("250 ok\r\n")}, Action::Connect,
         true, 0, true, "EHLO $H\r\n"},
        {"greeting in two pieces",
         {LS::Send("22"), LS::Sleep(100), LS::Send("0 hi\r"), LS::Sleep(100), LS::Send("\n"), LS::Line(), LS::Send("250 ok\r\n")},
         Action::Connect, true, 0, true, "EHLO $H\r\n"},
        {"EHLO 502, HELO",
         {LS::Send("220 hi\r\n"), LS::Line(), LS::Send("502 no\r\n"), LS::Line(), LS::Send("250 ok\r\n")}, Action::Connect,
         true, 0, true, "EHLO $H\r\nHELO $H\r\n"},
        {"HELO 550", {LS::Send("220 hi\r\n"), LS::Line(), LS::Send("502 no\r\n"), LS::Line(), LS::Send("550 no\r\n")},
         Action::Connect, false, 6, false, "EHLO $H\r\nHELO $H\r\n"},
        {"EHLO no code", {LS::Send("220 hi\r\n"), LS::Line(), LS::Send("oops\r\n"), LS::Line(), LS::Send("250 ok\r\n")},
         Action::Connect, true, 0, true, "EHLO $H\r\nHELO $H\r\n"},
        {"MAIL 451", Greeted({LS::Line(), LS::Send("451 later\r\n")}), Action::Send, false, 10, true,
         "EHLO $H\r\nMAIL FROM: <a@x.org>\r\n"},
        {"RCPT 550", Greeted({LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("550 who\r\n")}), Action::Send, false,
         12, true, "EHLO $H\r\n" + mailTo},
        {"DATA 250", Greeted({LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ?\r\n")}),
         Action::Send, false, 10, true, "EHLO $H\r\n" + mailTo + "DATA\r\n"},
        {"end of data 554",
         Greeted({LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("354 go\r\n"),
                  LS::Until("\r\n.\r\n"), LS::Send("554 spam\r\n")}),
         Action::Send, false, 10, true, "EHLO $H\r\n" + mailTo + "DATA\r\nHi\r\n..\r\n..x\r\n.\r\n"},
        {"sent",
         Greeted({LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("354 go\r\n"),
                  LS::Until("\r\n.\r\n"), LS::Send("250 queued\r\n")}),
         Action::Send, true, 0, true, "EHLO $H\r\n" + mailTo + "DATA\r\nHi\r\n..\r\n..x\r\n.\r\n"},
        {"QUIT 500",
         Greeted({LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("354 go\r\n"),
                  LS::Until("\r\n.\r\n"), LS::Send("250 queued\r\n"), LS::Line(), LS::Send("500 what\r\n")}),
         Action::SendQuit, false, 8, false, "EHLO $H\r\n" + mailTo + "DATA\r\nHi\r\n..\r\n..x\r\n.\r\nQUIT\r\n"},
        {"QUIT 221",
         Greeted({LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("354 go\r\n"),
                  LS::Until("\r\n.\r\n"), LS::Send("250 queued\r\n"), LS::Line(), LS::Send("221 bye\r\n")}),
         Action::SendQuit, true, 0, false, "EHLO $H\r\n" + mailTo + "DATA\r\nHi\r\n..\r\n..x\r\n.\r\nQUIT\r\n"},
        {"closed mid-reply", {LS::Send("220 hi\r\n"), LS::Line(), LS::Send("250-a\r\n"), LS::Close()}, Action::Connect, false,
         7, false, "EHLO $H\r\n"},
        {"silence", {LS::Sleep(5000)}, Action::Connect, false, 5, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A port of 0 means the server could not listen, so the row stops there.
        LS server(row.script);
        ASSERT_NE(server.Port(), 0);
        {
            CSmtpClient client(nullptr, nullptr, nullptr);
            // The "silence" row sleeps 5000 ms, well past this 1000 ms time-out, so the client
            // gives up first and reports 5.
            client.SetTimeout(1000);
            bool result = client.Connect("127.0.0.1", server.Port());
            if (row.action != Action::Connect) {
                ASSERT_TRUE(result);
                result = client.SendMail("a@x.org", "b@y.org", "Hi\r\n.\r\n.x\r\n");
                if (row.action == Action::SendQuit) {
                    ASSERT_TRUE(result);
                    result = client.Quit();
                }
            }
            EXPECT_EQ(result, row.result);
            EXPECT_EQ(client.GetLastError(), row.error);
            EXPECT_EQ(client.IsConnected(), row.connectedAfter);
            // Only a client that dropped its connection lets the server finish while the client
            // object still exists.
            if (!row.connectedAfter) {
                // The client closed its socket: the server sees the end.
                EXPECT_TRUE(server.WaitFinished());
            }
        }
        ASSERT_TRUE(server.WaitFinished());
        std::string received = server.Received();
        // A client still connected at its end sends QUIT from its destructor.
        EXPECT_EQ(received, Expand(row.received) + (row.connectedAfter ? "QUIT\r\n" : ""));
    }
}

// Each report reaches the window first and then the callback, in pairs. The last pair carries
// value 3, the same as GetLastError.
TEST_F(SmtpClientTest, GreetingRefusedProgress)
{
    LS server({LS::Send("421 busy\r\n")});
    RecordingWindow window;
    CSmtpClient client(nullptr, nullptr, nullptr);
    client.SetTimeout(2000);
    client.SetWindow(&window);
    client.SetCallback(RecordCallback);
    EXPECT_FALSE(client.Connect("127.0.0.1", server.Port()));
    EXPECT_EQ(client.GetLastError(), 3);
    const std::vector<std::string> expected = {"W1=0", "C1=0", "W12=0", "C12=0", "W13=3", "C13=3"};
    EXPECT_EQ(TakeProgress(), expected);
    EXPECT_TRUE(server.WaitFinished());
}

// The 5000-byte body must produce the body-size report (code 10, value 5000), a run of code 11
// values ending at 100, and byte-exact delivery.
TEST_F(SmtpClientTest, BodyInChunksWithProgress)
{
    std::string body;
    while (body.size() < 5000) body += "line of the body " + std::to_string(body.size()) + "\r\n";
    // No line end at its end: CR LF "." CR LF follows.
    body.resize(5000);
    // The resize can stop anywhere in a line. Forcing 'x' as the last byte means the body never
    // ends in CR or LF, whatever the cut.
    body[4999] = 'x';
    LS server(Greeted({LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ok\r\n"), LS::Line(),
                       LS::Send("354 go\r\n"), LS::Until("\r\n.\r\n"), LS::Send("250 queued\r\n"), LS::Line(),
                       LS::Send("221 bye\r\n")}));
    RecordingWindow window;
    // Starts at -1 so the next check proves the constructor writes 0 through the pointer.
    std::atomic<LONG> percent{-1};
    CSmtpClient client(nullptr, nullptr, &percent);
    EXPECT_EQ(percent, 0);
    client.SetTimeout(2000);
    client.SetWindow(&window);
    client.SetCallback(RecordCallback);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    // Discards the connect-phase reports so only the SendMail sequence is compared.
    TakeProgress();
    ASSERT_TRUE(client.SendMail("a@x.org", "b@y.org", body.c_str()));
    EXPECT_EQ(percent, 100);
    // Some window and callback reports interleave, such as W10 and W8 before C10 and C8. Code 11
    // carries percentages 0, 40, 81 and 100. The last one matches the value left in `percent`.
    const std::vector<std::string> expected = {
        "W5=0", "C5=0", "W12=0", "C12=0", "W6=0", "C6=0", "W12=0", "C12=0", "W7=0", "C7=0",
        "W10=5000", "W8=0", "C10=5000", "C8=0",
        "W11=0", "C11=0", "W11=40", "C11=40", "W11=81", "C11=81",
        "W12=0", "C12=0", "W9=0", "W11=100", "C9=0", "C11=100"};
    EXPECT_EQ(TakeProgress(), expected);
    ASSERT_TRUE(client.Quit());
    ASSERT_TRUE(server.WaitFinished());
    const std::string received = server.Received();
    // "DATA\r\n" is 6 bytes, so the body starts at data + 6. Its lines all start with "line", so
    // none is dot-stuffed. The next 5000 + 5 bytes must be the body followed by CR LF "." CR LF.
    const size_t data = received.find("DATA\r\n");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(received.substr(data + 6, body.size() + 5), body + "\r\n.\r\n");
}

// A server that takes DATA and then reads nothing: the body ends with a send
// error once the time-out has passed, not when the server gives up.
TEST_F(SmtpClientTest, StalledServerEndsTheBodyAfterTheTimeout)
{
    // After 354 the server sleeps 120 s and reads nothing. The client has to give up on its own
    // within the 1000 ms time-out.
    LS server(Greeted({LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ok\r\n"), LS::Line(),
                       LS::Send("354 go\r\n"), LS::Sleep(120000), LS::Close()}));
    // 32 << 20 = 33,554,432 bytes of 'b'.
    const std::string body(32 << 20, 'b');
    CSmtpClient client(nullptr, nullptr, nullptr);
    client.SetTimeout(1000);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.SendMail("a@x.org", "b@y.org", body.c_str()));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(client.GetLastError(), 4);
    // Far below the server's stall, far above the time-out even on a loaded machine.
    EXPECT_LT(seconds, 60) << "the send waited for the server to give up";
    // The server is still in its sleep, so the failure came from the client and not from a close.
    EXPECT_FALSE(server.Finished());
    // A shorter time-out keeps Quit against the stalled server brief. Its result is ignored.
    client.SetTimeout(200);
    (void)client.Quit();
}

// Both refusals must happen before MAIL FROM. Error 13 is for the empty file and 11 for the
// missing one. The server then sees only EHLO and the QUIT.
TEST_F(SmtpClientTest, EmptyFileRefusedBeforeMailFrom)
{
    m_sandbox.Folder().Put("empty.eml", "");
    LS server(Greeted({}));
    CSmtpClient client(nullptr, nullptr, nullptr);
    client.SetTimeout(2000);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    EXPECT_FALSE(client.SendFile("a@x.org", "b@y.org", m_sandbox.Folder().Win("empty.eml").c_str()));
    EXPECT_EQ(client.GetLastError(), 13);
    EXPECT_FALSE(client.SendFile("a@x.org", "b@y.org", m_sandbox.Folder().Win("missing.eml").c_str()));
    EXPECT_EQ(client.GetLastError(), 11);
    client.SetTimeout(200);
    (void)client.Quit();
    ASSERT_TRUE(server.WaitFinished());
    EXPECT_EQ(server.Received(), Expand("EHLO $H\r\nQUIT\r\n"));
}

TEST_F(SmtpClientTest, StopFlagInTheBody)
{
    // The stop flag is raised by the callback at the second chunk.
    static std::atomic<BYTE>* s_stop = nullptr;
    std::atomic<BYTE> stop{0};
    s_stop = &stop;
    LS server(Greeted({LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ok\r\n"), LS::Line(),
                       LS::Send("354 go\r\n")}));
    // The first constructor argument is the stop flag the client reads while sending.
    CSmtpClient client(&stop, nullptr, nullptr);
    client.SetTimeout(2000);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    // Set only after Connect, so only body progress can trigger it. The value 40 is the second
    // code 11 report seen in BodyInChunksWithProgress.
    client.SetCallback([](LONG code, LONG value) {
        if (code == 11 && value == 40) *s_stop = 1;
    });
    const std::string body(5000, 'x');
    EXPECT_FALSE(client.SendMail("a@x.org", "b@y.org", body.c_str()));
    // The expectations require the client to clear the flag back to 0, leave GetLastError at 0,
    // and drop the connection.
    EXPECT_EQ(client.GetLastError(), 0);
    EXPECT_EQ(stop, 0);
    EXPECT_FALSE(client.IsConnected());
}

// Each address holds CR, LF, NUL, "<" or ">". SendMail must fail with error 4 before MAIL FROM
// goes out, so the server sees only EHLO and the destructor's QUIT.
TEST_F(SmtpClientTest, InjectionRefusedBeforeAnyByte)
{
    struct Case {
        const char* name;
        std::string from;
        std::string to;
    };
    const std::vector<Case> cases = {
        {"CR in sender", "a@x.org\rRCPT TO: <e@vil>", "b@y.org"},
        {"LF in sender", "a@x.org\nRSET", "b@y.org"},
        {"NUL in recipient", "a@x.org", std::string("b@y.org\0x", 9)},
        {"CR LF in recipient", "a@x.org", "b@y.org>\r\nDATA"},
        {"< in sender", "a<@x.org", "b@y.org"},
        {"> in recipient", "a@x.org", "b@y.org> SIZE=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LS server(Greeted({}));
        {
            CSmtpClient client(nullptr, nullptr, nullptr);
            client.SetTimeout(300);
            ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
            EXPECT_FALSE(client.SendMail(CString(c.from), CString(c.to), "body\r\n"));
            EXPECT_EQ(client.GetLastError(), 4);
        }
        ASSERT_TRUE(server.WaitFinished());
        EXPECT_EQ(server.Received(), Expand("EHLO $H\r\nQUIT\r\n"));
    }
}

// STARTTLS: replies sent with "220 Ready" are dropped, never read as the
// answers of later commands; a refusal or a failed handshake is error 2 and
// nothing more is sent.
TEST_F(SmtpClientTest, StartTlsBranches)
{
    // The shell script writes the certificates into the sandbox. A non-zero exit usually means
    // openssl is missing.
    const std::string certs = m_sandbox.Folder().Linux("certs");
    ASSERT_EQ(std::system((MailServerScript() + " certs " + MailShellQuote(certs) + " > /dev/null").c_str()), 0)
        << "openssl (scripts/install-deps)";
    // Imports a registry value CAFile pointing at the generated ca.pem, before any client in this
    // test is built.
    m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"CAFile\"=\"" + certs + "/ca.pem\"\r\n");
    // A greeting, the EHLO read, a 250 advertising STARTTLS, then a read of the client's STARTTLS
    // line. Each case's `rest` follows this.
    const std::vector<LS::Step> offered = {LS::Send("220 hi\r\n"), LS::Line(), LS::Send("250-test\r\n250 STARTTLS\r\n"),
                                           LS::Line()};
    struct Case {
        const char* name;
        std::vector<LS::Step> rest;
        bool connected;
        int error;
        std::string received;  // after EHLO and STARTTLS
        bool tls;
    };
    // "pipelined" sends "250 injected" in the same write as "220 Ready". The client must discard
    // it and read "250 secure" as the reply to its EHLO after TLS, and "451 not now" as MAIL's
    // reply (error 10, still connected, QUIT from the destructor). "untrusted" presents a
    // different key pair, and the handshake fails with error 2.
    const std::vector<Case> cases = {
        {"pipelined after 220",
         {LS::Send("220 Ready\r\n250 injected\r\n"), LS::Tls(certs + "/server.pem", certs + "/server.key"), LS::Line(),
          LS::Send("250 secure\r\n"), LS::Line(), LS::Send("451 not now\r\n"), LS::Line(), LS::Send("221 bye\r\n")},
         true, 10, "EHLO $H\r\nMAIL FROM: <a@x.org>\r\nQUIT\r\n", true},
        {"refused", {LS::Send("454 no TLS\r\n")}, false, 2, "", false},
        {"untrusted", {LS::Send("220 Ready\r\n"), LS::Tls(certs + "/other.pem", certs + "/other.key")}, false, 2, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LS::Step> script = offered;
        script.insert(script.end(), c.rest.begin(), c.rest.end());
        LS server(script);
        {
            CSmtpClient client(nullptr, nullptr, nullptr);
            client.SetTimeout(3000);
            // On a wrong outcome, the TLS error text is printed with the failure.
            ASSERT_EQ(client.Connect("127.0.0.1", server.Port()), c.connected) << client.GetTlsError().c_str();
            if (c.connected) {
                EXPECT_FALSE(client.SendMail("a@x.org", "b@y.org", "body\r\n"));
            } else {
                EXPECT_NE(client.GetTlsError().GetLength(), 0);
            }
            EXPECT_EQ(client.GetLastError(), c.error);
        }
        ASSERT_TRUE(server.WaitFinished());
        // Only the pipelined case completes a handshake on the server side.
        EXPECT_EQ(server.TlsDone(), c.tls);
        EXPECT_EQ(server.Received(), Expand("EHLO $H\r\nSTARTTLS\r\n" + c.received));
    }
}

// A server that goes away while the body goes over TLS: the send fails with
// error 4; the program goes on (no SIGPIPE ends it).
TEST_F(SmtpClientTest, TlsPeerGoneInTheBody)
{
    const std::string certs = m_sandbox.Folder().Linux("certs");
    ASSERT_EQ(std::system((MailServerScript() + " certs " + MailShellQuote(certs) + " > /dev/null").c_str()), 0)
        << "openssl (scripts/install-deps)";
    m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"CAFile\"=\"" + certs + "/ca.pem\"\r\n");
    // The server closes right after answering DATA with 354, so the 4 MiB body is written over TLS
    // to a peer that is gone.
    LS server({LS::Send("220 hi\r\n"), LS::Line(), LS::Send("250-hi\r\n250 STARTTLS\r\n"), LS::Line(), LS::Send("220 Ready\r\n"),
               LS::Tls(certs + "/server.pem", certs + "/server.key"), LS::Line(), LS::Send("250 secure\r\n"), LS::Line(),
               LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("354 go\r\n"), LS::Close()});
    CSmtpClient client(nullptr, nullptr, nullptr);
    // Generous: the handshake runs under the sanitizers on a loaded machine;
    // the server's close ends the send long before.
    client.SetTimeout(20000);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port())) << client.GetTlsError().c_str();
    // 4 << 20 = 4,194,304 bytes.
    const std::string body(4 << 20, 'b');
    EXPECT_FALSE(client.SendMail("a@x.org", "b@y.org", body.c_str()));
    EXPECT_EQ(client.GetLastError(), 4);
}

// A hostile server: each ends with the step's error in time, memory bounded.
TEST_F(SmtpClientTest, HostileServer)
{
    std::string continuations;
    // 200,000 lines of 10 bytes each, about 2 MB of "220-" continuations with no final line.
    for (int i = 0; i < 200000; ++i) continuations += "220-more\r\n";
    struct Case {
        const char* name;
        std::vector<LS::Step> script;
        int error;
    };
    // "lone LF" then goes silent for 3000 ms, so a bare LF must not end the reply and the time-out
    // (5) fires. "a byte per 100 ms" needs about 10 s for 104 bytes with no line end, far past the
    // 1000 ms time-out. The close cases must give 7 whether the close comes before, after or
    // inside a line.
    const std::vector<Case> cases = {
        {"no code", {LS::Send("hello\r\n")}, 3},
        {"2x0", {LS::Send("2x0 hi\r\n")}, 3},
        {"lone LF", {LS::Send("220 hi\n"), LS::Sleep(3000)}, 5},
        {"10 MB line", {LS::Send("220 " + std::string(10 << 20, 'a'))}, 5},
        {"endless continuation", {LS::Send(continuations)}, 5},
        {"a byte per 100 ms", {LS::SendSlow("220-" + std::string(100, 'a'), 100)}, 5},
        {"closed at once", {LS::Close()}, 7},
        {"closed after greeting", {LS::Send("220 hi\r\n"), LS::Line(), LS::Close()}, 7},
        {"closed mid-line", {LS::Send("220 h"), LS::Close()}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LS server(c.script);
        int error = 0;
        // The client is built and destroyed inside the lambda so all of its buffers count toward
        // the largest allocation measured.
        const size_t largest = LargestAllocationDuring([&] {
            CSmtpClient client(nullptr, nullptr, nullptr);
            client.SetTimeout(1000);
            EXPECT_FALSE(client.Connect("127.0.0.1", server.Port()));
            error = client.GetLastError();
        });
        EXPECT_EQ(error, c.error);
        // The largest allocation must stay under 256 KiB even though the server sends up to 10
        // MiB.
        EXPECT_LT(largest, 256u * 1024);
    }
}

}  // namespace

namespace {

// The server closes after each step of a whole dialogue in turn: the client
// reports the close (7), a reset connection (5) or, when its command met the
// closed socket, the send (4); at once (well within its 10 s time-out),
// never a success.
TEST_F(SmtpClientTest, CloseAtEachStep)
{
    // Twelve steps. The loop runs 13 times, from closing at once up to closing after reading QUIT,
    // where Quit meets the close instead of 221.
    const std::vector<LS::Step> dialogue = {
        LS::Send("220 hi\r\n"),  LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ok\r\n"),
        LS::Line(),              LS::Send("250 ok\r\n"), LS::Line(), LS::Send("354 go\r\n"), LS::Until("\r\n.\r\n"),
        LS::Send("250 queued\r\n"), LS::Line()};
    for (size_t steps = 0; steps <= dialogue.size(); ++steps) {
        SCOPED_TRACE("closed after step " + std::to_string(steps));
        // Takes the first `steps` entries of the dialogue and appends a close.
        std::vector<LS::Step> script(dialogue.begin(), dialogue.begin() + static_cast<std::ptrdiff_t>(steps));
        script.push_back(LS::Close());
        LS server(script);
        CSmtpClient client(nullptr, nullptr, nullptr);
        client.SetTimeout(10000);
        const auto start = std::chrono::steady_clock::now();
        bool result = client.Connect("127.0.0.1", server.Port());
        // Each call runs only if the one before succeeded, so the error read below comes from the
        // first call that failed.
        if (result) result = client.SendMail("a@x.org", "b@y.org", "body\r\n");
        if (result) result = client.Quit();
        // Five seconds is half the time-out, so the failure must come from noticing the close, not
        // from waiting.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_FALSE(result);
        const int e = client.GetLastError();
        EXPECT_TRUE(e == 7 || e == 5 || e == 4) << e;
    }
}

}  // namespace
