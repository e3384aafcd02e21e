// The threaded send, and sessions of several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CMailData.h"
#include "CMailDataArray.h"
#include "CxWcpString.h"
#include "MailTestSupport.h"
#include "Postbridge.h"
#include "Synchronization.h"

namespace {

// The body progress of a send holds at its first chunk until a stop is
// requested, so that the stop falls in the body.
std::atomic<bool> g_inBody{false};
// Progress callback that holds the worker once. Only code 11 with a value of at least 1 qualifies,
// and exchange lets only the first such call through while setting g_inBody. That call then polls
// every 10 ms, up to 3000 times (30 seconds), until FindSession yields no session or one whose
// stop request is set. This keeps the worker inside the body while the stop is asked.
void HoldInBody(LONG code, LONG value)
{
    if (code != 11 || value < 1 || g_inBody.exchange(true)) return;
    const MailsSession* session = FindSession();
    for (int i = 0; session && i < 3000 && session->m_StopRequested.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Registers a session with its own unnamed mutex for the lifetime of the object. On destruction it
// removes the session and then closes the mutex. Copying is deleted, so the session is removed and
// the mutex closed only once.
class ThreadSession {
public:
    ThreadSession() : m_mutex(CreateMutex(nullptr, FALSE, nullptr)) { MTAddNew(m_mutex); }
    ~ThreadSession()
    {
        (void)MTRemove();
        (void)CloseHandle(m_mutex);
    }
    ThreadSession(const ThreadSession&) = delete;
    ThreadSession& operator=(const ThreadSession&) = delete;

private:
    HANDLE m_mutex;
};

}  // namespace

class MailsThreadedTest : public ::testing::Test {
protected:
    // Every test registers the mail messages, clears completions recorded by earlier tests and
    // allows plain local connections to its servers.
    MailsThreadedTest()
    {
        RegisterMailMessages();
        ClearMailCompletions();
        m_box.AllowLocalPlain();
    }
    // Dir gives a sandbox path for the test's own file and server calls; Win gives the same path
    // in the form passed to the mail calls.
    std::string Dir(const std::string& name) const { return m_box.Folder().Linux(name); }
    std::string Win(const std::string& name) const { return m_box.Folder().Win(name).str(); }
    MailSandbox m_box;
};

TEST_F(MailsThreadedTest, CompletionReportsTheResult)
{
    MailServer server(Dir("smtp"), "smtp");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    ThreadSession session;
    ASSERT_TRUE(MailsUseSMTP_POP("", 110, "", "", "127.0.0.1", server.Port(), CxWcpString("Ann", 1252), nullptr, 0));
    struct Case {
        const char* to;
        BOOL result;
        int code;
    };
    // A refused recipient makes the completion report FALSE and leaves error 7 in the session.
    const Case cases[] = {{"tutor@y.org", TRUE, 0}, {"refused@y.org", FALSE, 7}};
    // Cookies start at 41, and completions pile up across the cases. So cookie - 40 is how many
    // must be recorded: 1 after the first send, 2 after the second.
    DWORD cookie = 40;
    for (const Case& c : cases) {
        CMailData mail;
        mail.AddTo(c.to);
        mail.SetMessage("threaded");
        ASSERT_TRUE(MailsThreadedSendMail(&mail, OnMailCompleted, ++cookie)) << c.to;
        const auto calls = MailCompletionsAfter(cookie - 40, 60000);
        ASSERT_EQ(calls.size(), cookie - 40) << c.to;
        EXPECT_EQ(calls.back(), std::make_pair(cookie, c.result)) << c.to;
        // The worker must have ended before the error is read and before the stop, suspend and
        // resume calls, which then have nothing to act on.
        ASSERT_TRUE(MailWorkerGone()) << c.to;
        EXPECT_EQ(MailsGetLastErrorCode(), c.code) << c.to;
        // After the end there is nothing to stop, suspend or resume.
        EXPECT_FALSE(MailsStopThreadedSend()) << c.to;
        EXPECT_FALSE(MailsSuspendThreadedSend()) << c.to;
        EXPECT_FALSE(MailsResumeThreadedSend()) << c.to;
    }
    // The threaded sends leave only the test's one session registered.
    EXPECT_EQ(GetSessionCount(), 1);
}

// Suspended, the send holds and a second start is refused; resumed, it ends.
TEST_F(MailsThreadedTest, SuspendHoldsResumeFinishes)
{
    MailServer server(Dir("smtp"), "smtp");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    ThreadSession session;
    ASSERT_TRUE(MailsUseSMTP_POP("", 110, "", "", "127.0.0.1", server.Port(), CxWcpString("Ann", 1252), nullptr, 0));
    // The attachment is 4 MiB (4 << 20 bytes), enough to keep the send running when it is
    // suspended.
    m_box.Folder().Put("big.bin", std::string(4 << 20, 'x'));
    CMailData mail;
    mail.AddTo("tutor@y.org");
    ASSERT_TRUE(mail.AddAttachment(Win("big.bin").c_str()));
    ASSERT_TRUE(MailsThreadedSendMail(&mail, OnMailCompleted, 7));
    ASSERT_TRUE(MailsSuspendThreadedSend());
    CMailData other;
    other.AddTo("x@y.org");
    // A second threaded send is refused while the first one is held.
    EXPECT_FALSE(MailsThreadedSendMail(&other, OnMailCompleted, 8));
    // During this short wait, no completion appears while the send is suspended.
    EXPECT_TRUE(MailCompletionsAfter(1, 300).empty());
    ASSERT_TRUE(MailsResumeThreadedSend());
    const auto calls = MailCompletionsAfter(1, 60000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(DWORD{7}, BOOL{TRUE}));
    ASSERT_TRUE(MailWorkerGone());
    // Only the first mail reached the server; the refused start sent nothing.
    EXPECT_TRUE(server.Exists("mails/1.env"));
    EXPECT_FALSE(server.Exists("mails/2.env"));
}

// What is asked of a suspended send returns at once: a second suspend (one
// resume then ends the hold), or a stop (the completion gets false, the
// session 13).
TEST_F(MailsThreadedTest, SuspendedSendAnswersAtOnce)
{
    MailServer server(Dir("smtp"), "smtp");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    ThreadSession session;
    ASSERT_TRUE(MailsUseSMTP_POP("", 110, "", "", "127.0.0.1", server.Port(), CxWcpString("Ann", 1252), nullptr, 0));
    m_box.Folder().Put("big.bin", std::string(4 << 20, 'w'));
    struct Row {
        const char* what;
        bool (*ask)();
        bool resume;  // then resumed
        BOOL result;
        int code;
    };
    // A second suspend must return without the worker running, and one resume then finishes the
    // send as delivered. A stop on the held send must also return at once; its completion then
    // reports FALSE and the session error is 13.
    const Row rows[] = {
        {"second suspend", MailsSuspendThreadedSend, true, TRUE, 0},
        {"stop", MailsStopThreadedSend, false, FALSE, 13},
    };
    DWORD cookie = 20;
    int delivered = 0;
    for (const Row& r : rows) {
        CMailData mail;
        mail.AddTo("tutor@y.org");
        ASSERT_TRUE(mail.AddAttachment(Win("big.bin").c_str()));
        ASSERT_TRUE(MailsThreadedSendMail(&mail, OnMailCompleted, ++cookie)) << r.what;
        ASSERT_TRUE(MailsSuspendThreadedSend()) << r.what;
        // Should the call wait for ever, the worker is woken after a while
        // and the test fails rather than hangs.
        const HANDLE worker = FindSession()->m_WorkerThread.load();
        std::atomic<bool> returned{false};
        std::atomic<bool> rescued{false};
        // The watchdog waits up to 15 seconds (1500 × 10 ms). If ask has still not returned, it
        // marks the rescue and keeps resuming the worker every 10 ms until the call returns. The
        // loop is needed because each ResumeThread lowers the suspend count by only one.
        std::thread watchdog([&] {
            for (int i = 0; i < 1500 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!returned) {
                rescued = true;
                (void)ResumeThread(worker);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        EXPECT_TRUE(r.ask()) << r.what;
        returned = true;
        watchdog.join();
        EXPECT_FALSE(rescued) << r.what << " waited for the suspended worker";
        if (r.resume) {
            // After the second suspend the send is still held, so its completion is not yet
            // recorded.
            EXPECT_TRUE(MailCompletionsAfter(cookie - 20, 300).size() < cookie - 20) << r.what;
            ASSERT_TRUE(MailsResumeThreadedSend()) << r.what;
        }
        const auto calls = MailCompletionsAfter(cookie - 20, 60000);
        ASSERT_EQ(calls.size(), cookie - 20) << r.what;
        EXPECT_EQ(calls.back(), std::make_pair(cookie, r.result)) << r.what;
        ASSERT_TRUE(MailWorkerGone()) << r.what;
        EXPECT_EQ(MailsGetLastErrorCode(), r.code) << r.what;
        delivered += r.result ? 1 : 0;
        // The next mail file must not exist. After the suspended send delivered mail 1, the
        // stopped send adds no mail 2.
        EXPECT_EQ(server.Exists("mails/" + std::to_string(delivered + 1) + ".env"), false) << r.what;
    }
    EXPECT_TRUE(server.Exists("mails/1.env"));
}

// A stop in the body: the completion gets false and the session 13.
TEST_F(MailsThreadedTest, StopInTheBody)
{
    MailServer server(Dir("smtp"), "smtp");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    ThreadSession session;
    ASSERT_TRUE(MailsUseSMTP_POP("", 110, "", "", "127.0.0.1", server.Port(), CxWcpString("Ann", 1252), nullptr, 0));
    // The callback must be in place before the send starts. g_inBody is a global shared by every
    // test, so it is reset here.
    MailsSetCallback(HoldInBody);
    g_inBody = false;
    m_box.Folder().Put("big.bin", std::string(1 << 20, 'y'));
    CMailData mail;
    mail.AddTo("tutor@y.org");
    ASSERT_TRUE(mail.AddAttachment(Win("big.bin").c_str()));
    ASSERT_TRUE(MailsThreadedSendMail(&mail, OnMailCompleted, 9));
    // Waits up to 30 seconds for the worker to reach the body and be held there, so that the stop
    // lands mid-body.
    for (int i = 0; i < 3000 && !g_inBody; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(g_inBody);
    EXPECT_TRUE(MailsStopThreadedSend());
    const auto calls = MailCompletionsAfter(1, 60000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(DWORD{9}, BOOL{FALSE}));
    ASSERT_TRUE(MailWorkerGone());
    EXPECT_EQ(MailsGetLastErrorCode(), 13);
    // The stopped send leaves no mail at the server.
    EXPECT_FALSE(server.Exists("mails/1.env"));
}

TEST_F(MailsThreadedTest, NoSessionNoSend)
{
    CMailData mail;
    mail.AddTo("tutor@y.org");
    // Without a session the send is refused, nothing can be stopped and no completion is ever
    // recorded.
    EXPECT_FALSE(MailsThreadedSendMail(&mail, OnMailCompleted, 1));
    EXPECT_FALSE(MailsStopThreadedSend());
    EXPECT_TRUE(MailCompletionsAfter(1, 100).empty());
}

// Two sessions on two threads, each with its servers and sender: each mail
// at its server with its From, each receive its own messages; the
// process-wide accounts stay as they were.
TEST_F(MailsThreadedTest, SessionsOfTwoThreads)
{
    MailServer smtpA(Dir("smtp-a"), "smtp");
    MailServer smtpB(Dir("smtp-b"), "smtp");
    MailServer popA(Dir("pop-a"), "pop3 plain anna s3cret");
    MailServer popB(Dir("pop-b"), "pop3 plain bert s3cret");
    ASSERT_TRUE(smtpA.Started() && smtpB.Started()) << "aiosmtpd (scripts/install-deps)";
    ASSERT_TRUE(popA.Started() && popB.Started()) << "dovecot (scripts/install-deps)";
    m_box.Folder().Put("a.eml", "From: <t@y.org>\r\nTo: <anna@x.org>\r\nSubject: for anna\r\n\r\nA\r\n");
    m_box.Folder().Put("b.eml", "From: <t@y.org>\r\nTo: <bert@x.org>\r\nSubject: for bert\r\n\r\nB\r\n");
    // Before the threads run, each POP server holds one message addressed to its own user.
    ASSERT_TRUE(popA.Deliver(Dir("a.eml")));
    ASSERT_TRUE(popB.Deliver(Dir("b.eml")));
    // The default SMTP account is saved, so the test can show afterwards that the per-thread
    // settings never touch it.
    const MailAccount defaultBefore = GetDefaultSmtpAccount();
    struct Side {
        const MailServer* smtp;
        const MailServer* pop;
        const char* user;
        std::string inbox;
        bool sent = false;
        bool received = false;
        std::vector<std::string> subjects;
    };
    // Each side has its own servers, user and inbox folder. Each thread writes only to its own
    // Side, so the results can be read after join without locking.
    Side sides[2] = {{&smtpA, &popA, "anna", Win("inbox-a"), false, false, {}},
                     {&smtpB, &popB, "bert", Win("inbox-b"), false, false, {}}};
    std::vector<std::thread> threads;
    for (Side& side : sides)
        threads.emplace_back([&side] {
            ThreadSession session;
            const std::string from = std::string(side.user) + "@x.org";
            if (!MailsUseSMTP_POP("127.0.0.1", side.pop->Port(), side.user, "s3cret", "127.0.0.1", side.smtp->Port(),
                                  CxWcpString(side.user, 1252), nullptr, 0) ||
                !MailsSetReceptionDirectory(side.inbox.c_str()))
                return;
            for (int i = 0; i < 3; ++i) {
                CMailData mail;
                mail.SetFromAddress(from.c_str());
                mail.AddTo("tutor@y.org");
                mail.SetMessage("work");
                // sent takes the first send's result, then stays true only while each later send
                // also succeeds, so all three must succeed.
                side.sent = MailsSendMailFromMailData(&mail) && (i == 0 || side.sent);
            }
            CMailDataArray mails;
            side.received = MailsReceiveMails(&mails);
            // The subjects are collected here and compared only after the threads end.
            for (int i = 0; i < mails.GetSize(); ++i) side.subjects.push_back(mails.GetAt(i)->GetSubject().str());
        });
    for (std::thread& t : threads) t.join();
    for (const Side& side : sides) {
        SCOPED_TRACE(side.user);
        EXPECT_TRUE(side.sent);
        EXPECT_TRUE(side.received);
        // Each SMTP server got exactly three mails, all from its own thread's user.
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(side.smtp->File("mails/" + std::to_string(n) + ".env"),
                      std::string("from ") + side.user + "@x.org\nto tutor@y.org\ntls no\n");
        EXPECT_FALSE(side.smtp->Exists("mails/4.env"));
        // Each side received only its own message. The expected subject keeps the blank that
        // follows the header's colon.
        EXPECT_EQ(side.subjects, std::vector<std::string>{std::string(" for ") + side.user});
        // Receiving left no message on either POP server.
        EXPECT_EQ(side.pop->Count(), 0);
    }
    // The process-wide SMTP default is as before, and no POP account was set process-wide.
    EXPECT_EQ(GetDefaultSmtpAccount().m_Server, defaultBefore.m_Server);
    EXPECT_EQ(GetDefaultSmtpAccount().m_Address, defaultBefore.m_Address);
    EXPECT_TRUE(GetPopAccount().m_Host.IsEmpty());
}
