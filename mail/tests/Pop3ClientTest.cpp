// The POP3 client against a scripted server on loopback: log-in, count,
// retrieve with un-stuffing, delete, quit, the forbidden flag and a hostile peer.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CPop3Client.h"
#include "CRegistry.h"
#include "CWnd.h"
#include "LoopbackServer.h"
#include "MailAccounts.h"
#include "MailTestSupport.h"

namespace {

using LS = LoopbackServer;

// Records "code=value" of each "MESSAGES_POP".
class PopWindow : public CWnd {
public:
    PopWindow()
    {
        // Only the progress message is recorded, as wParam=lParam; the handler and Take both hold
        // m_lock, so an entry added while Take runs is neither lost nor torn.
        SetHandler([this](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == GetPopProgressMessage()) {
                std::lock_guard<std::mutex> hold(m_lock);
                m_progress.push_back(std::to_string(wParam) + "=" + std::to_string(lParam));
            }
            return 0;
        });
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The move construction leaves m_progress empty, so each Take returns only what arrived
        // since the one before.
        return std::move(m_progress);
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_progress;
};

// A server that greets, has no CAPA, takes USER and PASS, then the rest.
std::vector<LS::Step> LoggedIn(std::vector<LS::Step> rest)
{
    // The client sends CAPA, USER and PASS in turn, each read by one Line step; rest runs after
    // the login answer.
    std::vector<LS::Step> steps = {LS::Send("+OK ready\r\n"), LS::Line(), LS::Send("-ERR no CAPA\r\n"), LS::Line(),
                                   LS::Send("+OK\r\n"), LS::Line(), LS::Send("+OK logged in\r\n")};
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

// What the client sends for the test user up to a finished login; tests compare Received() against
// it plus the later commands.
const std::string kLogin = "CAPA\r\nUSER pupil\r\nPASS s3cret\r\n";

class Pop3ClientTest : public ::testing::Test {
protected:
    Pop3ClientTest()
    {
        RegisterMailMessages();
        m_sandbox.AllowLocalPlain();
    }
    MailSandbox m_sandbox;
};

TEST_F(Pop3ClientTest, LoginBranches)
{
    struct Row {
        const char* name;
        std::vector<LS::Step> script;
        bool result;
        int error;
        std::string received;
    };
    // A -ERR greeting fails with 3 before any command; a greeting that is not +OK still goes on; a
    // USER refusal gives 4 and stops before PASS; a PASS refusal gives 5; a CAPA list without STLS
    // is read to its dot line; a close after CAPA gives 10; four seconds of silence against a
    // one-second time-out gives 12.
    const std::vector<Row> rows = {
        {"greeting -ERR", {LS::Send("-ERR go away\r\n")}, false, 3, ""},
        {"greeting other", LoggedIn({}), true, 0, kLogin + "QUIT\r\n"},
        {"greeting without +OK", {LS::Send("hello\r\n"), LS::Line(), LS::Send("-ERR\r\n"), LS::Line(), LS::Send("+OK\r\n"),
                                  LS::Line(), LS::Send("+OK\r\n")},
         true, 0, kLogin + "QUIT\r\n"},
        {"USER -ERR", {LS::Send("+OK\r\n"), LS::Line(), LS::Send("-ERR\r\n"), LS::Line(), LS::Send("-ERR who\r\n")}, false, 4,
         "CAPA\r\nUSER pupil\r\n"},
        {"PASS -ERR",
         {LS::Send("+OK\r\n"), LS::Line(), LS::Send("-ERR\r\n"), LS::Line(), LS::Send("+OK\r\n"), LS::Line(), LS::Send("-ERR bad\r\n")},
         false, 5, kLogin},
        {"CAPA without STLS",
         {LS::Send("+OK\r\n"), LS::Line(), LS::Send("+OK\r\nUSER\r\nTOP\r\n.\r\n"), LS::Line(), LS::Send("+OK\r\n"), LS::Line(),
          LS::Send("+OK\r\n")},
         true, 0, kLogin + "QUIT\r\n"},
        {"closed after CAPA", {LS::Send("+OK\r\n"), LS::Line(), LS::Close()}, false, 10, "CAPA\r\n"},
        {"silence", {LS::Sleep(4000)}, false, 12, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LS server(row.script);
        {
            CPop3Client client;
            client.SetTimeout(1000);
            EXPECT_EQ(client.Login("127.0.0.1", server.Port(), "pupil", "s3cret"), row.result);
            EXPECT_EQ(client.GetLastError(), row.error);
            EXPECT_EQ(client.IsConnected(), row.result);
        }
        ASSERT_TRUE(server.WaitFinished());
        EXPECT_EQ(server.Received(), row.received);
    }
}

TEST_F(Pop3ClientTest, LoginProgress)
{
    // STAT answers 70000 messages, yet count reads 4464, which is 70000 minus 65536, the most a
    // 16-bit WORD holds; the progress entry 20=70000 still carries the full number.
    LS server(LoggedIn({LS::Line(), LS::Send("+OK 70000 9\r\n"), LS::Line(), LS::Send("+OK bye\r\n")}));
    PopWindow window;
    CPop3Client client(&window);
    client.SetTimeout(2000);
    ASSERT_TRUE(client.Login("127.0.0.1", server.Port(), "pupil", "s3cret"));
    const std::vector<std::string> login = {"1=0", "12=0", "2=0", "15=0", "12=0", "16=0", "17=0", "12=0", "18=0"};
    EXPECT_EQ(window.Take(), login);
    WORD count = 0;
    ASSERT_TRUE(client.Stat(count));
    EXPECT_EQ(count, 4464);
    const std::vector<std::string> stat = {"19=0", "12=0", "20=70000"};
    EXPECT_EQ(window.Take(), stat);
    ASSERT_TRUE(client.Quit());
    const std::vector<std::string> quit = {"3=0", "12=0", "4=0"};
    EXPECT_EQ(window.Take(), quit);
}

TEST_F(Pop3ClientTest, Retrieve)
{
    struct Row {
        const char* name;
        std::vector<LS::Step> script;  // after LIST is read
        bool result;
        int error;
        std::string message;
        std::vector<std::string> progress;  // from LIST on
        bool retrSent;
    };
    // A LIST answer naming another message, an -ERR or no size ends before RETR with error 7. In
    // the retrieved text a line starting with two dots loses one, and the final dot line stays. A
    // size past 32 bits, too many bytes, or a slow drip fail with 12.
    const std::vector<Row> rows = {
        {"LIST names another", {LS::Send("+OK 3 120\r\n")}, false, 7, "old", {"25=0", "12=0", "13=7"}, false},
        {"LIST -ERR", {LS::Send("-ERR no such\r\n")}, false, 7, "old", {"25=0", "12=0", "13=7"}, false},
        {"LIST without size", {LS::Send("+OK 2\r\n")}, false, 7, "old", {"25=0", "12=0", "13=7"}, false},
        {"terminator in the first receive",
         {LS::Send("+OK 2 7\r\n"), LS::Line(), LS::Send("+OK\r\nA: b\r\n\r\n..x\r\n.\r\n")}, true, 0, "A: b\r\n\r\n.x\r\n.\r\n",
         {"25=0", "12=0", "26=7", "27=0", "12=0", "28=0", "29=0", "11=100"}, true},
        {"terminator split",
         {LS::Send("+OK 2 100\r\n"), LS::Line(), LS::Send("+OK\r\n"), LS::Sleep(100),
          LS::Send(std::string(50, 'a') + "\r\n."), LS::Sleep(100), LS::Send("\r\n")},
         true, 0, std::string(50, 'a') + "\r\n.\r\n", {}, true},
        {"size 0", {LS::Send("+OK 2 0\r\n"), LS::Line(), LS::Send("+OK\r\n"), LS::Sleep(100), LS::Send("x\r\n.\r\n")}, true, 0,
         "x\r\n.\r\n", {"25=0", "12=0", "26=0", "27=0", "12=0", "28=0", "11=100", "29=0", "11=100"}, true},
        {"RETR -ERR", {LS::Send("+OK 2 10\r\n"), LS::Line(), LS::Send("-ERR gone\r\n")}, false, 7, "old",
         {"25=0", "12=0", "26=10", "27=0", "12=0", "13=7"}, true},
        {"closed in the message", {LS::Send("+OK 2 10\r\n"), LS::Line(), LS::Send("+OK\r\nabc"), LS::Close()}, false, 10, "", {},
         true},
        {"LIST size 4 GB", {LS::Send("+OK 2 4294967296\r\n")}, false, 12, "", {"25=0", "12=0", "13=12"}, false},
        {"past the limit", {LS::Send("+OK 2 100\r\n"), LS::Line(), LS::Send("+OK\r\n" + std::string(3000, 'm'))}, false, 12, "",
         {}, true},
        {"a byte per 100 ms", {LS::Send("+OK 2 100\r\n"), LS::Line(), LS::SendSlow("+OK\r\n" + std::string(100, 's'), 100)},
         false, 12, "", {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A limit of 2000 bytes for "past the limit".
        m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"MessageLimit\"=dword:000007d0\r\n");
        std::vector<LS::Step> script = LoggedIn({LS::Line()});
        script.insert(script.end(), row.script.begin(), row.script.end());
        LS server(script);
        PopWindow window;
        // message starts as old: LIST refusals and RETR -ERR leave it, while a close or a limit
        // empties it.
        CString message = "old";
        size_t largest = 0;
        {
            CPop3Client client(&window);
            client.SetTimeout(1000);
            // A message drips: its overall limit ends it.
            client.SetRetrieveLimit(1500);
            ASSERT_TRUE(client.Login("127.0.0.1", server.Port(), "pupil", "s3cret"));
            window.Take();
            bool result = false;
            // Whatever the announced size, even 4 GB, the largest single allocation during
            // Retrieve must stay under 256 KB.
            largest = LargestAllocationDuring([&] { result = client.Retrieve(2, message); });
            EXPECT_EQ(result, row.result);
            EXPECT_EQ(client.GetLastError(), row.error);
            EXPECT_EQ(message.str(), row.message);
            if (!row.progress.empty()) {
                EXPECT_EQ(window.Take(), row.progress);
            }
            // A short time-out before destruction keeps the closing exchange from waiting long on
            // a server whose script is finished.
            client.SetTimeout(200);
        }
        EXPECT_LT(largest, 256u * 1024);
        ASSERT_TRUE(server.WaitFinished());
        const std::string received = server.Received();
        EXPECT_EQ(received.find("RETR 2\r\n") != std::string::npos, row.retrSent) << received;
        // Every row begins with the login and LIST 2; retrSent alone tells whether RETR 2
        // followed.
        EXPECT_EQ(received.compare(0, kLogin.size() + 8, kLogin + "LIST 2\r\n"), 0) << received;
    }
}

// A message that arrives steadily but takes longer than the time-out: the
// time-out bounds each silence, not the whole message.
TEST_F(Pop3ClientTest, SteadyMessageLongerThanTheTimeout)
{
    std::string body;
    while (body.size() < 120 * 1024) body += std::string(78, 'x') + "\r\n";
    // 40 KB a second: 4 KB every 100 ms, about three seconds in all.
    std::vector<LS::Step> script = LoggedIn({LS::Line(), LS::Send("+OK 1 " + std::to_string(body.size()) + "\r\n"),
                                            LS::Line(), LS::Send("+OK\r\n")});
    // Chunks of 4096 bytes, 100 ms apart, for about 120 KB of 80-byte lines: each gap is far below
    // the 2 s time-out.
    for (size_t at = 0; at < body.size(); at += 4096) {
        script.push_back(LS::Send(body.substr(at, 4096)));
        script.push_back(LS::Sleep(100));
    }
    script.push_back(LS::Send(".\r\n"));
    LS server(script);
    CPop3Client client;
    client.SetTimeout(2000);
    ASSERT_TRUE(client.Login("127.0.0.1", server.Port(), "pupil", "s3cret"));
    CString message;
    ASSERT_TRUE(client.Retrieve(1, message)) << client.GetLastError();
    // The result is the body plus the final .\r\n, three bytes more.
    EXPECT_EQ(message.GetLength(), static_cast<int>(body.size() + 3));
    EXPECT_EQ(message.str(), body + ".\r\n");
}

TEST_F(Pop3ClientTest, DeleteAndQuit)
{
    // A refused DELE gives 8; a QUIT answered with -ERR gives 9 and still leaves the client
    // disconnected.
    LS server(LoggedIn({LS::Line(), LS::Send("+OK deleted\r\n"), LS::Line(), LS::Send("-ERR no\r\n"), LS::Line(),
                        LS::Send("-ERR bye\r\n")}));
    CPop3Client client;
    client.SetTimeout(2000);
    ASSERT_TRUE(client.Login("127.0.0.1", server.Port(), "pupil", "s3cret"));
    EXPECT_TRUE(client.Delete(1));
    EXPECT_FALSE(client.Delete(2));
    EXPECT_EQ(client.GetLastError(), 8);
    EXPECT_FALSE(client.Quit());
    EXPECT_EQ(client.GetLastError(), 9);
    EXPECT_FALSE(client.IsConnected());
    ASSERT_TRUE(server.WaitFinished());
    EXPECT_EQ(server.Received(), kLogin + "DELE 1\r\nDELE 2\r\nQUIT\r\n");
}

// UIDL of one message: its id, or error 13 (the session goes on) for a
// refusal or an answer in another form; a closed connection is error 10.
TEST_F(Pop3ClientTest, UniqueIds)
{
    LS server(LoggedIn({LS::Line(), LS::Send("+OK 1 QhdPYR:00WBw1Ph7x7\r\n"), LS::Line(), LS::Send("-ERR no UIDL\r\n"),
                        LS::Line(), LS::Send("+OK 4 other\r\n"), LS::Line(), LS::Send("+OK 3 two words\r\n"),
                        LS::Line(), LS::Close()}));
    CPop3Client client;
    client.SetTimeout(2000);
    ASSERT_TRUE(client.Login("127.0.0.1", server.Port(), "pupil", "s3cret"));
    struct Row {
        WORD number;
        bool found;
        const char* id;
        int error;
    };
    // Message 3 is asked twice, once answered for message 4 and once with two words: both give 13
    // and the session goes on; id is emptied on every failure instead of staying stale.
    const Row rows[] = {
        {1, true, "QhdPYR:00WBw1Ph7x7", 0}, {2, false, "", 13}, {3, false, "", 13}, {3, false, "", 13}, {5, false, "", 10},
    };
    for (const Row& row : rows) {
        std::string id = "stale";
        EXPECT_EQ(client.UniqueId(row.number, id), row.found) << row.number;
        EXPECT_EQ(id, row.id) << row.number;
        EXPECT_EQ(client.GetLastError(), row.error) << row.number;
    }
    // After the close, DescribeStepFailure gives a readable reason for the last error.
    EXPECT_EQ(client.DescribeStepFailure(), "the server closed the connection");
    ASSERT_TRUE(server.WaitFinished());
    EXPECT_EQ(server.Received(), kLogin + "UIDL 1\r\nUIDL 2\r\nUIDL 3\r\nUIDL 3\r\nUIDL 5\r\n");
}

TEST_F(Pop3ClientTest, ForbiddenSendsNothing)
{
    LS server(LoggedIn({}));
    CPop3Client client;
    client.SetTimeout(2000);
    ASSERT_TRUE(client.Login("127.0.0.1", server.Port(), "pupil", "s3cret"));
    // From here on, Stat reports success with count 0 and Retrieve, Quit and a new Login fail, all
    // sending nothing; the refused Login leaves error 0.
    ForbidPopCommands();
    WORD count = 7;
    EXPECT_TRUE(client.Stat(count));
    EXPECT_EQ(count, 0);
    CString message;
    EXPECT_FALSE(client.Retrieve(1, message));
    EXPECT_FALSE(client.Quit());
    EXPECT_FALSE(client.Login("127.0.0.1", server.Port(), "pupil", "s3cret"));
    EXPECT_EQ(client.GetLastError(), 0);
    AuthorizePopCommands();
    client.SetTimeout(200);
    (void)client.Quit();
    ASSERT_TRUE(server.WaitFinished());
    // Only the first login and the QUIT after AuthorizePopCommands reached the server.
    EXPECT_EQ(server.Received(), kLogin + "QUIT\r\n");
}

TEST_F(Pop3ClientTest, InjectionRefusedBeforeAnyByte)
{
    struct Case {
        const char* name;
        const char* user;
        const char* password;
    };
    const std::vector<Case> cases = {
        {"CR in user", "pupil\rDELE 1", "s3cret"},
        {"LF in user", "pupil\nDELE 1", "s3cret"},
        {"CR LF in password", "pupil", "s3cret\r\nDELE 1"},
        {"LF in password", "pupil", "s3cret\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LS server({LS::Send("+OK\r\n")});
        CPop3Client client;
        client.SetTimeout(300);
        // A CR or LF in user or password fails with 11 before connecting, so the server, which
        // only greets, receives nothing.
        EXPECT_FALSE(client.Login("127.0.0.1", server.Port(), c.user, c.password));
        EXPECT_EQ(client.GetLastError(), 11);
        EXPECT_FALSE(client.IsConnected());
        // Nothing connected: the server is never reached.
        EXPECT_EQ(server.Received(), "");
    }
}

}  // namespace

namespace {

// The server closes after each step of a whole session in turn: the client
// reports the close (10), a reset connection (12) or, when its command met
// the closed socket, the send (11); at once (well within its 10 s time-out),
// never a success.
TEST_F(Pop3ClientTest, CloseAtEachStep)
{
    // One full session: login, STAT, LIST, RETR in two pieces, DELE, then reading QUIT.
    const std::vector<LS::Step> session = {
        LS::Send("+OK hi\r\n"), LS::Line(), LS::Send("-ERR\r\n"), LS::Line(), LS::Send("+OK\r\n"), LS::Line(),
        LS::Send("+OK in\r\n"), LS::Line(), LS::Send("+OK 1 9\r\n"), LS::Line(), LS::Send("+OK 1 9\r\n"), LS::Line(),
        LS::Send("+OK\r\nabc"), LS::Send("def\r\n.\r\n"), LS::Line(), LS::Send("+OK\r\n"), LS::Line()};
    // Pass 0 closes at once; with <= the last pass closes only after reading QUIT, so even there
    // Quit gets no answer and must fail.
    for (size_t steps = 0; steps <= session.size(); ++steps) {
        SCOPED_TRACE("closed after step " + std::to_string(steps));
        std::vector<LS::Step> script(session.begin(), session.begin() + static_cast<std::ptrdiff_t>(steps));
        script.push_back(LS::Close());
        LS server(script);
        CPop3Client client;
        client.SetTimeout(10000);
        const auto start = std::chrono::steady_clock::now();
        bool result = client.Login("127.0.0.1", server.Port(), "pupil", "s3cret");
        WORD count = 0;
        CString message;
        if (result) result = client.Stat(count);
        if (result) result = client.Retrieve(1, message);
        if (result) result = client.Delete(1);
        if (result) result = client.Quit();
        // Under 5 s against a 10 s time-out shows that a close is noticed at once, not waited out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_FALSE(result);
        const int e = client.GetLastError();
        EXPECT_TRUE(e == 10 || e == 12 || e == 11) << e;
    }
}

}  // namespace
