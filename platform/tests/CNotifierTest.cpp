#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CNotifier.h"

namespace {

// Touches its own members on every call, so that a call on a destroyed one
// is a use after free.
class BusyNotifier : public CNotifier {
public:
    void BeginWaitCursor() override
    {
        std::string copy = m_name;
        std::this_thread::yield();
        m_depth += static_cast<int>(copy.size());
    }
    void EndWaitCursor() override { m_depth -= static_cast<int>(m_name.size()); }
    bool FileDialog(CFileDialogRequest& request) override
    {
        request.path = m_name.c_str();
        return true;
    }

private:
    std::string m_name = std::string(64, 'n');
    std::atomic<int> m_depth{0};
};

// Holds FileDialog until released.
class GateNotifier : public CNotifier {
public:
    bool FileDialog(CFileDialogRequest&) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
        return true;
    }
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entered; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

// Uninstalls itself from inside a call.
class LeavingNotifier : public CNotifier {
public:
    bool FileDialog(CFileDialogRequest&) override
    {
        SetNotifier(nullptr);
        return true;
    }
};

}  // namespace

// Threads calling the notifier while another installs, uninstalls and
// destroys notifiers: no call runs on a destroyed one (the sanitizer sees
// every use after free).
TEST(CNotifier, CallsNeverOutliveTheirNotifier)
{
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i) {
        callers.emplace_back([&] {
            CFileDialogRequest request;
            while (!stop.load()) {
                GetNotifier().BeginWaitCursor();
                GetNotifier().EndWaitCursor();
                GetNotifier().FileDialog(request);
                ++calls;
            }
        });
    }
    for (int i = 0; i < 3000; ++i) {
        auto notifier = std::make_unique<BusyNotifier>();
        SetNotifier(notifier.get());
        std::this_thread::yield();
        SetNotifier(nullptr);
        notifier.reset();
    }
    stop = true;
    for (std::thread& t : callers) t.join();
    EXPECT_GT(calls.load(), 0);
}

// SetNotifier returns once the call in flight on the notifier it replaces
// has ended; a notifier may uninstall itself from inside a call.
TEST(CNotifier, SetNotifierWaitsForTheCallInFlight)
{
    GateNotifier gate;
    SetNotifier(&gate);
    std::thread caller([] {
        CFileDialogRequest request;
        GetNotifier().FileDialog(request);
    });
    gate.WaitEntered();
    std::atomic<bool> replaced{false};
    std::thread replacer([&] {
        SetNotifier(nullptr);
        replaced = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(replaced.load()) << "returned while a call was in flight";
    CFileDialogRequest request;
    EXPECT_FALSE(GetNotifier().FileDialog(request)) << "new calls go to the default meanwhile";
    gate.Open();
    replacer.join();
    caller.join();
    EXPECT_TRUE(replaced.load());

    LeavingNotifier leaving;
    SetNotifier(&leaving);
    EXPECT_TRUE(GetNotifier().FileDialog(request));
    EXPECT_FALSE(GetNotifier().FileDialog(request)) << "the default again";
}
