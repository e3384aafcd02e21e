/*
 * Checks mutex ownership, waiting and release, mutex naming, and registered window message numbers
 * against table-driven cases. MutexOwnership replays each case's steps on two Actor threads, so
 * each wait, release or close runs on the thread the step names. Actor::Run hands work to its
 * thread and blocks until that work is done, which keeps the steps in table order.
 * WaitersTakeTurns has four threads contend for a mutex that the main thread created owned.
 * RegisteredNumbers checks that a message name gives one number whatever its letter case and
 * whichever thread asks.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Synchronization.h"
#include "WindowMessages.h"

namespace {

// A thread that runs one piece of work at a time, the caller waiting for it:
// the steps of a case run on named threads in a fixed order.
class Actor {
public:
    // m_thread is declared after the lock, condition and flags, so it is constructed last and Loop
    // never sees them unconstructed.
    Actor() : m_thread([this] { Loop(); }) {}
    ~Actor()
    {
        // An empty function sets m_quit, so Loop returns instead of running work; join then waits
        // for that return.
        Run(nullptr);
        m_thread.join();
    }
    void Run(std::function<void()> work)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_work = std::move(work);
        // An empty function means quit; Run still waits below until Loop clears m_pending before
        // it returns.
        m_quit = !m_work;
        m_pending = true;
        m_changed.notify_all();
        // Both sides share one condition variable, so each predicate picks out its own wakeup:
        // pending cleared for the caller, pending set for Loop.
        m_changed.wait(hold, [&] { return !m_pending; });
    }

private:
    void Loop()
    {
        for (;;) {
            std::unique_lock<std::mutex> hold(m_lock);
            // Loop holds m_lock while the work runs, so the waiting caller cannot return from Run
            // until m_pending is cleared after the work.
            m_changed.wait(hold, [&] { return m_pending; });
            if (m_quit) {
                m_pending = false;
                m_changed.notify_all();
                return;
            }
            m_work();
            m_pending = false;
            m_changed.notify_all();
        }
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::function<void()> m_work;
    bool m_pending = false;
    bool m_quit = false;
    std::thread m_thread;
};

// Take waits with a zero timeout, so a mutex held by the other thread shows as WAIT_TIMEOUT
// instead of blocking the actor.
enum MutexOp { Take, Release, Close };

struct MutexStep {
    int actor;  // 0 made the mutex
    MutexOp op;
    DWORD expected;  // a wait's result, or TRUE / FALSE
    DWORD error = 0;  // the last error of a failed call
};

}  // namespace

TEST(Synchronization, MutexOwnership)
{
    struct Case {
        const char* name;
        BOOL initialOwner;
        std::vector<MutexStep> steps;
    };
    const Case cases[] = {
        {"created owned: the other thread times out until it is released", TRUE,
         {{1, Take, WAIT_TIMEOUT}, {0, Release, TRUE}, {1, Take, WAIT_OBJECT_0}, {0, Take, WAIT_TIMEOUT},
          {1, Release, TRUE}, {0, Take, WAIT_OBJECT_0}}},
        {"created free", FALSE, {{1, Take, WAIT_OBJECT_0}, {0, Take, WAIT_TIMEOUT}}},
        {"the owner takes it twice and releases it twice", FALSE,
         {{0, Take, WAIT_OBJECT_0}, {0, Take, WAIT_OBJECT_0}, {0, Release, TRUE}, {1, Take, WAIT_TIMEOUT},
          {0, Release, TRUE}, {1, Take, WAIT_OBJECT_0}, {0, Release, FALSE, ERROR_NOT_OWNER}}},
        {"only the owner releases", FALSE,
         {{0, Release, FALSE, ERROR_NOT_OWNER}, {0, Take, WAIT_OBJECT_0}, {1, Release, FALSE, ERROR_NOT_OWNER}}},
        {"a closed handle is none", FALSE,
         {{0, Close, TRUE}, {1, Take, WAIT_FAILED, ERROR_INVALID_HANDLE}, {0, Release, FALSE, ERROR_INVALID_HANDLE},
          {0, Close, FALSE, ERROR_INVALID_HANDLE}}},
    };
    for (const Case& c : cases) {
        Actor actors[2];
        HANDLE mutex = nullptr;
        // The mutex is created on actor 0, so when initialOwner is TRUE that thread owns it, not
        // the test's thread.
        actors[0].Run([&] { mutex = CreateMutex(nullptr, c.initialOwner, nullptr); });
        ASSERT_NE(mutex, nullptr) << c.name;
        bool closed = false;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const MutexStep& s = c.steps[i];
            DWORD got = 0, error = 0;
            actors[s.actor].Run([&] {
                // Clearing the error first lets a step that names an error tell a call that set it
                // from one that only left an old value.
                SetLastError(0);
                // The BOOL results of ReleaseMutex and CloseHandle are cast to DWORD, so got
                // compares with a step's TRUE or FALSE the same way as with a wait result.
                got = s.op == Take ? WaitForSingleObject(mutex, 0)
                                   : static_cast<DWORD>(s.op == Release ? ReleaseMutex(mutex) : CloseHandle(mutex));
                error = GetLastError();
            });
            // A successful Close is remembered so the cleanup at the end of the case does not
            // close the handle a second time.
            if (s.op == Close && got) closed = true;
            EXPECT_EQ(got, s.expected) << c.name << ", step " << i;
            if (s.error) {
                EXPECT_EQ(error, s.error) << c.name << ", step " << i;
            }
        }
        if (!closed) {
            EXPECT_EQ(CloseHandle(mutex), TRUE) << c.name;
        }
    }
}

TEST(Synchronization, WaitersTakeTurns)
{
    // Created owned by the main thread, so no worker gets in before the release below.
    HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    long counter = 0;  // guarded by the mutex only
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
                // A plain read and then a write: only the mutex keeps the 4 × 500 increments from
                // losing any.
                counter = counter + 1;
                ASSERT_EQ(ReleaseMutex(mutex), TRUE);
            }
        });
    // The workers block on the creator's ownership until it lets go.
    EXPECT_EQ(ReleaseMutex(mutex), TRUE);
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 4 * 500);
    EXPECT_EQ(CloseHandle(mutex), TRUE);
}

TEST(Synchronization, NamedMutexRefused)
{
    SetLastError(0);
    // Named mutexes are refused: the call answers null and sets ERROR_INVALID_PARAMETER.
    EXPECT_EQ(CreateMutex(nullptr, FALSE, "Global\\velmora"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WindowMessages, RegisteredNumbers)
{
    const UINT smtp = RegisterWindowMessage("VELMORA_TEST_SMTP");
    const UINT pop = RegisterWindowMessage("VELMORA_TEST_POP");
    struct Case { const char* name; UINT expected; DWORD error; };
    const Case cases[] = {
        {"VELMORA_TEST_SMTP", smtp, 0},
        {"velmora_test_smtp", smtp, 0},
        {"Velmora_Test_Pop", pop, 0},
        {"", 0, ERROR_INVALID_PARAMETER},
        {nullptr, 0, ERROR_INVALID_PARAMETER},
    };
    EXPECT_GE(smtp, 0xC000u);
    EXPECT_LE(pop, 0xFFFFu);
    EXPECT_NE(smtp, pop);
    for (const Case& c : cases) {
        SetLastError(0);
        // The empty name and null both answer 0 with ERROR_INVALID_PARAMETER; names that differ
        // only in letter case answer the number first registered.
        EXPECT_EQ(RegisterWindowMessage(c.name), c.expected) << (c.name ? c.name : "null");
        EXPECT_EQ(GetLastError(), c.error) << (c.name ? c.name : "null");
    }
    // The same number from another thread.
    UINT other = 0;
    std::thread([&] { other = RegisterWindowMessage("Velmora_Test_Smtp"); }).join();
    EXPECT_EQ(other, smtp);
}
