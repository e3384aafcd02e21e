// The mail clients on threads: the cancel message 0x0401 from another thread
// (to the thread or one of its windows) ends a blocking call at once, another
// timer of the thread does not; progress sent to a window of another thread
// runs in that thread's pump; the suspend flag holds the thread until resumed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CSmtpClient.h"
#include "CPop3Client.h"
#include "CWnd.h"
#include "LoopbackServer.h"
#include "MailAccounts.h"
#include "MailTestSupport.h"
#include "Process.h"
#include "Synchronization.h"
#include "WindowMessages.h"

namespace {

using LS = LoopbackServer;
using std::chrono::steady_clock;

class MailThreadTest : public ::testing::Test {
protected:
    MailThreadTest()
    {
        RegisterMailMessages();
        m_sandbox.AllowLocalPlain();
    }
    MailSandbox m_sandbox;
};

// Posts 0x0401 to the thread (or to window, when set) once it has a queue.
void PostCancel(DWORD threadId, HWND window)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 500; ++i) {
        const BOOL posted = window ? ::PostMessage(window, WM_MAIL_CANCEL, 0, 0)
                                   : ::PostThreadMessage(threadId, WM_MAIL_CANCEL, 0, 0);
        if (posted) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the cancel message could not be posted";
}

// A silent server; the client waits with a 60 s time-out and is cancelled
// after 300 ms: far sooner than the time-out, the socket closed, the message
// consumed and the thread's other messages left queued.
TEST_F(MailThreadTest, CancelMessageEndsTheWait)
{
    struct Case {
        const char* name;
        bool toWindow;
        bool pop3;
    };
    const std::vector<Case> cases = {
        {"SMTP, to the thread", false, false},
        {"SMTP, to a window of the thread", true, false},
        {"POP3, to the thread", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LS server({});
        std::atomic<DWORD> threadId{0};
        std::atomic<HWND> window{nullptr};
        int error = -1;
        bool result = true;
        bool cancelLeft = true;
        bool otherLeft = false;
        steady_clock::duration took{};
        std::thread client([&] {
            CWnd own;
            if (c.toWindow) {
                ASSERT_TRUE(own.Create(nullptr, "mail", 0, RECT{0, 0, 10, 10}, nullptr, 0));
                window = own.GetSafeHwnd();
            }
            // A message of the thread's own that the cancel must leave alone.
            ASSERT_TRUE(::PostThreadMessage(::GetCurrentThreadId(), WM_USER + 7, 1, 2));
            threadId = ::GetCurrentThreadId();
            const auto start = steady_clock::now();
            if (c.pop3) {
                CPop3Client pop;
                pop.SetTimeout(60000);
                result = pop.Login("127.0.0.1", server.Port(), "pupil", "s3cret");
                error = pop.GetLastError();
            } else {
                CSmtpClient smtp(nullptr, nullptr, nullptr);
                smtp.SetTimeout(60000);
                result = smtp.Connect("127.0.0.1", server.Port());
                error = smtp.GetLastError();
            }
            took = steady_clock::now() - start;
            MSG msg;
            cancelLeft = ::PeekMessage(&msg, nullptr, WM_MAIL_CANCEL, WM_MAIL_CANCEL, PM_REMOVE) != FALSE;
            otherLeft = ::PeekMessage(&msg, nullptr, WM_USER + 7, WM_USER + 7, PM_REMOVE) != FALSE && msg.wParam == 1;
        });
        while (threadId == 0 || (c.toWindow && window == nullptr)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PostCancel(threadId, c.toWindow ? window.load() : nullptr);
        client.join();
        EXPECT_FALSE(result);
        EXPECT_EQ(error, c.pop3 ? 12 : 5);
        EXPECT_LT(took, std::chrono::seconds(20));
        EXPECT_FALSE(cancelLeft);
        EXPECT_TRUE(otherLeft);
        // The client's socket is closed: the server sees the end.
        EXPECT_TRUE(server.WaitFinished());
    }
}

// Another timer of the thread fires while the client waits: the wait goes on,
// and that timer's message is still there after.
TEST_F(MailThreadTest, AnotherTimerDoesNotCancel)
{
    LS server({LS::Sleep(400), LS::Send("220 hi\r\n"), LS::Line(), LS::Sleep(200), LS::Send("250 ok\r\n")});
    bool result = false;
    bool timerLeft = false;
    std::thread client([&] {
        const UINT_PTR other = ::SetTimer(nullptr, 0, 20, nullptr);
        ASSERT_NE(other, 0u);
        {
            CSmtpClient smtp(nullptr, nullptr, nullptr);
            smtp.SetTimeout(5000);
            result = smtp.Connect("127.0.0.1", server.Port());
            smtp.SetTimeout(200);
        }
        MSG msg;
        timerLeft = ::PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) != FALSE && msg.wParam == other;
        ::KillTimer(nullptr, other);
    });
    client.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(timerLeft);
}

// The client runs on a worker; its window belongs to this thread, whose pump
// runs the progress while the worker waits for each answer.
TEST_F(MailThreadTest, ProgressToAWindowOfAnotherThread)
{
    LS server({LS::Send("421 busy\r\n")});
    std::vector<std::string> seen;
    const DWORD self = ::GetCurrentThreadId();
    CWnd window;
    ASSERT_TRUE(window.Create(nullptr, "progress", 0, RECT{0, 0, 10, 10}, nullptr, 0));
    window.SetHandler([&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == GetSmtpProgressMessage())
            seen.push_back(std::to_string(wParam) + "=" + std::to_string(lParam) +
                           (::GetCurrentThreadId() == self ? "" : " elsewhere"));
        return 0;
    });
    std::atomic<bool> done{false};
    int error = 0;
    std::thread worker([&] {
        CSmtpClient smtp(nullptr, nullptr, nullptr);
        smtp.SetTimeout(5000);
        smtp.SetWindow(&window);
        EXPECT_FALSE(smtp.Connect("127.0.0.1", server.Port()));
        error = smtp.GetLastError();
        done = true;
        ::PostThreadMessage(self, WM_NULL, 0, 0);
    });
    EXPECT_TRUE(::PumpMessagesUntil([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_EQ(error, 3);
    const std::vector<std::string> expected = {"1=0", "12=0", "13=3"};
    EXPECT_EQ(seen, expected);
}

struct SuspendRun {
    LoopbackServer* server;
    std::atomic<BYTE>* suspend;
    std::atomic<bool> connected{false};
    bool sent = false;
};

DWORD SuspendingSender(LPVOID parameter)
{
    auto* run = static_cast<SuspendRun*>(parameter);
    CSmtpClient smtp(nullptr, run->suspend, nullptr);
    smtp.SetTimeout(10000);
    if (!smtp.Connect("127.0.0.1", run->server->Port())) return 1;
    run->connected = true;
    // The flag is set: the first check point suspends this thread.
    *run->suspend = 1;
    run->sent = smtp.SendMail("a@x.org", "b@y.org", "body\r\n");
    return 0;
}

TEST_F(MailThreadTest, SuspendFlagHoldsTheThreadUntilResumed)
{
    LS server({LS::Send("220 hi\r\n"), LS::Line(), LS::Send("250 ok\r\n"), LS::Line(), LS::Send("250 ok\r\n"), LS::Line(),
               LS::Send("250 ok\r\n"), LS::Line(), LS::Send("354 go\r\n"), LS::Until("\r\n.\r\n"), LS::Send("250 ok\r\n"),
               LS::Line(), LS::Send("221 bye\r\n")});
    std::atomic<BYTE> suspend{0};
    SuspendRun run;
    run.server = &server;
    run.suspend = &suspend;
    DWORD id = 0;
    HANDLE thread = ::CreateThread(nullptr, 0, SuspendingSender, &run, 0, &id);
    ASSERT_NE(thread, nullptr);
    while (!run.connected) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Held: nothing of the transaction reaches the server meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(server.Received().find("MAIL FROM"), std::string::npos);
    EXPECT_EQ(suspend, 0);
    // It was suspended once; resumed, it goes on.
    EXPECT_EQ(::ResumeThread(thread), 1u);
    EXPECT_EQ(::WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
    DWORD exitCode = 99;
    EXPECT_TRUE(::GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(run.sent);
    ::CloseHandle(thread);
    ASSERT_TRUE(server.WaitFinished());
    EXPECT_NE(server.Received().find("MAIL FROM: <a@x.org>\r\n"), std::string::npos);
}

}  // namespace
