#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CWnd.h"
#include "Process.h"
#include "Synchronization.h"
#include "WindowMessages.h"

namespace {

constexpr RECT kNoRect{0, 0, 0, 0};
constexpr UINT kCancel = WM_USER + 1;  // the mail sockets' cancel message

// A window on a thread of its own that pumps until told to stop; its
// handler runs there.
class WindowThread {
public:
    explicit WindowThread(CWnd::Handler handler)
    {
        std::atomic<bool> made{false};
        m_thread = std::thread([this, handler, &made] {
            m_window.SetHandler(handler);
            EXPECT_TRUE(m_window.CreateEx(0, nullptr, "worker", 0, kNoRect, nullptr, 0));
            m_id = GetCurrentThreadId();
            made = true;
            PumpMessagesUntil([this] { return m_stop.load(); }, INFINITE);
            if (m_destroy) m_window.DestroyWindow();
        });
        while (!made) std::this_thread::yield();
    }
    ~WindowThread() { Stop(); }
    void Stop(bool destroy = true)
    {
        if (!m_thread.joinable()) return;
        m_destroy = destroy;
        m_stop = true;
        PostThreadMessage(m_id, WM_NULL, 0, 0);
        m_thread.join();
    }
    HWND Handle() const { return m_window.m_hWnd; }
    DWORD Id() const { return m_id; }

private:
    CWnd m_window;
    DWORD m_id = 0;
    std::atomic<bool> m_stop{false};
    bool m_destroy = true;
    std::thread m_thread;
};

// The messages left in the calling thread's queue, taken out in order.
std::vector<UINT> DrainQueue(HWND window = nullptr)
{
    std::vector<UINT> left;
    MSG msg;
    while (PeekMessage(&msg, window, 0, 0, PM_REMOVE)) left.push_back(msg.message);
    return left;
}

}  // namespace

// Posts from several threads, to a window and to the thread, run on the
// owner thread in each poster's order while it pumps.
TEST(WindowMessages, PostsFromOtherThreadsRunInOrderInTheOwnersPump)
{
    DrainQueue();
    const std::thread::id owner = std::this_thread::get_id();
    std::vector<std::pair<WPARAM, LPARAM>> windowSeen, threadSeen;  // this thread only
    bool elsewhere = false;
    CWnd window;
    window.SetHandler([&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_USER + 5) {
            elsewhere = elsewhere || std::this_thread::get_id() != owner;
            windowSeen.emplace_back(wParam, lParam);
        }
        return 0;
    });
    ASSERT_TRUE(window.CreateEx(0, nullptr, "owner", 0, kNoRect, nullptr, 0));
    const HWND handle = window.m_hWnd;
    const DWORD me = GetCurrentThreadId();
    std::atomic<int> wakes{0};
    SetThreadWakeHandler([&] { ++wakes; });
    std::vector<std::thread> posters;
    for (WPARAM t = 0; t < 4; ++t)
        posters.emplace_back([=] {
            for (LPARAM i = 0; i < 100; ++i) {
                EXPECT_TRUE(PostMessage(handle, WM_USER + 5, t, i));
                EXPECT_TRUE(PostThreadMessage(me, WM_USER + 6, t, i));
            }
        });
    for (auto& p : posters) p.join();
    SetThreadWakeHandler(nullptr);
    EXPECT_EQ(wakes.load(), 800);
    EXPECT_TRUE(PumpMessagesUntil([&] { return windowSeen.size() == 400 && threadSeen.size() == 400; }, 10000,
                                  [&](const MSG& m) {
                                      if (m.message == WM_USER + 6) threadSeen.emplace_back(m.wParam, m.lParam);
                                  }));
    EXPECT_FALSE(elsewhere);
    for (const auto* seen : {&windowSeen, &threadSeen}) {
        LPARAM next[4] = {0, 0, 0, 0};
        for (const auto& [t, i] : *seen) EXPECT_EQ(i, next[t]++) << "poster " << t;
    }
    // Nothing left, and an empty pump of 0 ms says the condition was not met.
    EXPECT_FALSE(PumpMessagesUntil({}, 0));
    EXPECT_EQ(DrainQueue(), std::vector<UINT>{});
}

// SendMessage: at once on the owner thread; from another thread, run on the
// owner's while the sender waits; a sender serves sends made to its own
// windows meanwhile; a window gone before its turn answers 0.
TEST(WindowMessages, SendMessageAcrossThreads)
{
    DrainQueue();
    std::thread::id ranOn;
    CWnd mine;
    mine.SetHandler([&](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message != WM_USER + 1) return 0;
        ranOn = std::this_thread::get_id();
        return static_cast<LRESULT>(wParam * 10);
    });
    ASSERT_TRUE(mine.CreateEx(0, nullptr, "mine", 0, kNoRect, nullptr, 0));
    const HWND here = mine.m_hWnd;
    std::thread::id workerRan;
    WindowThread worker([&](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_USER + 2 || message == WM_USER + 3) workerRan = std::this_thread::get_id();
        if (message == WM_USER + 2) return static_cast<LRESULT>(wParam + 1);
        // Sends back to the first thread's window while that thread waits for this answer.
        if (message == WM_USER + 3) return SendMessage(here, WM_USER + 1, wParam, 0) + 1;
        return 0;
    });
    struct Case {
        const char* name;
        bool toWorker;
        UINT message;
        WPARAM wParam;
        LRESULT answer;
        bool ranHere;  // mine's handler ran on this thread
    };
    const Case cases[] = {
        {"same thread: at once", false, WM_USER + 1, 4, 40, true},
        {"other thread: its answer", true, WM_USER + 2, 4, 5, false},
        {"other thread sends back while we wait", true, WM_USER + 3, 7, 71, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ranOn = {};
        workerRan = {};
        EXPECT_EQ(SendMessage(c.toWorker ? worker.Handle() : here, c.message, c.wParam, 0), c.answer);
        EXPECT_EQ(ranOn == std::this_thread::get_id(), c.ranHere);
        if (c.toWorker) {
            EXPECT_NE(workerRan, std::this_thread::get_id());
            EXPECT_NE(workerRan, std::thread::id{});
        }
    }
    // The worker ends: its window goes, sends to it answer 0.
    const HWND gone = worker.Handle();
    worker.Stop(false);
    EXPECT_FALSE(IsWindow(gone));
    SetLastError(0);
    EXPECT_EQ(SendMessage(gone, WM_USER + 2, 1, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// Two threads sending to each other's windows at the same time both get
// their answers.
TEST(WindowMessages, CrossedSendsDoNotDeadlock)
{
    CWnd mine;
    mine.SetHandler([](UINT, WPARAM wParam, LPARAM) -> LRESULT { return static_cast<LRESULT>(wParam + 100); });
    ASSERT_TRUE(mine.CreateEx(0, nullptr, "mine", 0, kNoRect, nullptr, 0));
    const HWND here = mine.m_hWnd;
    std::atomic<bool> go{false};
    std::atomic<LRESULT> workerGot{0};
    WindowThread worker([](UINT, WPARAM wParam, LPARAM) -> LRESULT { return static_cast<LRESULT>(wParam + 200); });
    const DWORD me = GetCurrentThreadId();
    std::thread other([&] {
        while (!go) std::this_thread::yield();
        workerGot = SendMessage(here, WM_USER, 1, 0);
        PostThreadMessage(me, WM_NULL, 0, 0);  // wakes our pump
    });
    // A third thread sends to us while we send to the worker, which is free.
    go = true;
    for (WPARAM i = 0; i < 50; ++i) EXPECT_EQ(SendMessage(worker.Handle(), WM_USER, i, 0), LRESULT(i + 200));
    EXPECT_TRUE(PumpMessagesUntil([&] { return workerGot.load() != 0; }, 10000));
    other.join();
    EXPECT_EQ(workerGot.load(), 101);

    // Each thread sends to the other's window many times at once.
    CWnd* ping = &mine;
    std::atomic<int> done{0};
    std::thread pinger([&] {
        for (WPARAM i = 0; i < 200; ++i) EXPECT_EQ(SendMessage(ping->m_hWnd, WM_USER, i, 0), LRESULT(i + 100));
        ++done;
        PostThreadMessage(me, WM_NULL, 0, 0);
    });
    WindowThread echo([&](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message != WM_USER) return 0;
        return SendMessage(here, WM_USER, wParam, 0) + 1;  // back to us while we wait on it
    });
    for (WPARAM i = 0; i < 200; ++i) EXPECT_EQ(SendMessage(echo.Handle(), WM_USER, i, 0), LRESULT(i + 101));
    EXPECT_TRUE(PumpMessagesUntil([&] { return done.load() == 1; }, 10000));
    pinger.join();
}

namespace {

std::vector<UINT_PTR>* g_timerProcFired = nullptr;  // the test's thread only

void RecordTimer(HWND, UINT message, UINT_PTR id, DWORD)
{
    if (message == WM_TIMER && g_timerProcFired) g_timerProcFired->push_back(id);
}

}  // namespace

// Timers fire only while their thread looks at its queue, one WM_TIMER at a
// time however long it did not, to a TIMERPROC, the window or the thread;
// none after KillTimer.
TEST(WindowMessages, TimersFireInThePumpAndStopAfterKillTimer)
{
    DrainQueue();
    std::vector<UINT_PTR> procFired, windowFired, threadFired;
    g_timerProcFired = &procFired;
    CWnd window;
    window.SetHandler([&](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_TIMER) windowFired.push_back(wParam);
        return 0;
    });
    ASSERT_TRUE(window.CreateEx(0, nullptr, "timers", 0, kNoRect, nullptr, 0));
    const UINT_PTR withProc = SetTimer(nullptr, 0, 40, RecordTimer);
    const UINT_PTR plain = SetTimer(nullptr, 0, 40, nullptr);
    ASSERT_NE(withProc, 0u);
    ASSERT_NE(plain, 0u);
    ASSERT_NE(withProc, plain);
    ASSERT_EQ(window.SetTimer(7, 40), 7u);
    // Asking for an existing thread timer's id changes that timer.
    EXPECT_EQ(SetTimer(nullptr, plain, 40, nullptr), plain);
    const auto onThread = [&](const MSG& m) {
        if (m.message == WM_TIMER) threadFired.push_back(m.wParam);
    };

    // Not pumping: nothing fires; one look later: one WM_TIMER each.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(procFired.empty() && windowFired.empty() && threadFired.empty());
    EXPECT_FALSE(PumpMessagesUntil({}, 0, onThread));
    EXPECT_EQ(procFired, std::vector<UINT_PTR>{withProc});
    EXPECT_EQ(windowFired, std::vector<UINT_PTR>{7});
    EXPECT_EQ(threadFired, std::vector<UINT_PTR>{plain});

    EXPECT_TRUE(PumpMessagesUntil(
        [&] { return procFired.size() >= 3 && windowFired.size() >= 3 && threadFired.size() >= 3; }, 10000, onThread));
    EXPECT_TRUE(KillTimer(nullptr, withProc));
    EXPECT_TRUE(KillTimer(nullptr, plain));
    EXPECT_TRUE(window.KillTimer(7));
    EXPECT_FALSE(KillTimer(nullptr, plain));  // gone already
    const size_t counts[3] = {procFired.size(), windowFired.size(), threadFired.size()};
    EXPECT_FALSE(PumpMessagesUntil({}, 60, onThread));
    EXPECT_EQ(procFired.size(), counts[0]);
    EXPECT_EQ(windowFired.size(), counts[1]);
    EXPECT_EQ(threadFired.size(), counts[2]);

    // A window timer from another thread is refused; a destroyed window's stop.
    std::thread([&] {
        SetLastError(0);
        EXPECT_EQ(SetTimer(window.m_hWnd, 8, 10, nullptr), 0u);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }).join();
    ASSERT_EQ(window.SetTimer(9, 10), 9u);
    const HWND handle = window.m_hWnd;
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_FALSE(KillTimer(handle, 9));
    // A WM_TIMER posted with a procedure no timer has calls nothing.
    EXPECT_TRUE(PostMessage(nullptr, WM_TIMER, 99, reinterpret_cast<LPARAM>(&RecordTimer)));
    const size_t before = procFired.size();
    EXPECT_FALSE(PumpMessagesUntil({}, 0));
    EXPECT_EQ(procFired.size(), before);
    g_timerProcFired = nullptr;
}

// PeekMessage's filters take the first message that passes and leave the
// rest queued in order; a timer's WM_TIMER comes after the posts.
TEST(WindowMessages, FiltersLeaveOtherMessagesQueued)
{
    DrainQueue();
    CWnd one, two;
    ASSERT_TRUE(one.CreateEx(0, nullptr, "one", 0, kNoRect, nullptr, 0));
    ASSERT_TRUE(two.CreateEx(0, nullptr, "two", 0, kNoRect, nullptr, 0));
    const HWND thread = nullptr;
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
    struct Case {
        const char* name;
        HWND filter;
        UINT first, last, remove;
        bool found;
        HWND hwnd;      // of the message found
        UINT message;   // of the message found
        std::vector<UINT> left;  // all the queue held after, in order
    };
    // Queue of each case: WM_USER+9 to two, cancel to one, WM_USER+7 to the
    // thread, cancel to the thread; then a due timer of the thread.
    const HWND h1 = one.m_hWnd, h2 = two.m_hWnd;
    const std::vector<UINT> all{WM_USER + 9, kCancel, WM_USER + 7, kCancel, WM_TIMER};
    const Case cases[] = {
        {"cancel to the thread or any window", thread, kCancel, kCancel, PM_REMOVE, true, h1, kCancel,
         {WM_USER + 9, WM_USER + 7, kCancel, WM_TIMER}},
        {"looking leaves it", thread, kCancel, kCancel, PM_NOREMOVE, true, h1, kCancel, all},
        {"the thread's own only", threadOnly, kCancel, kCancel, PM_REMOVE, true, nullptr, kCancel,
         {WM_USER + 9, kCancel, WM_USER + 7, WM_TIMER}},
        {"one window", h2, 0, 0, PM_REMOVE, true, h2, WM_USER + 9, {kCancel, WM_USER + 7, kCancel, WM_TIMER}},
        {"the timer, posts left", thread, WM_TIMER, WM_TIMER, PM_REMOVE, true, nullptr, WM_TIMER,
         {WM_USER + 9, kCancel, WM_USER + 7, kCancel}},
        {"looking at the timer leaves it due", thread, WM_TIMER, WM_TIMER, PM_NOREMOVE, true, nullptr, WM_TIMER, all},
        {"a range with nothing", thread, WM_USER + 20, WM_USER + 30, PM_REMOVE, false, nullptr, 0, all},
        {"a window with no timer", h1, WM_TIMER, WM_TIMER, PM_REMOVE, false, nullptr, 0, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PostMessage(h2, WM_USER + 9, 0, 0));
        ASSERT_TRUE(PostMessage(h1, kCancel, 0, 0));
        ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER + 7, 0, 0));
        ASSERT_TRUE(PostMessage(nullptr, kCancel, 0, 0));
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        MSG msg{};
        EXPECT_EQ(PeekMessage(&msg, c.filter, c.first, c.last, c.remove), c.found ? TRUE : FALSE);
        if (c.found) {
            EXPECT_EQ(msg.hwnd, c.hwnd);
            EXPECT_EQ(msg.message, c.message);
        }
        // What is left, the timer's message last (it is due until taken).
        EXPECT_EQ(DrainQueue(), c.left);
        EXPECT_TRUE(KillTimer(nullptr, timer));
    }
}

// A destroyed window's handle is refused everywhere and never given again;
// a message queued for it is dropped.
TEST(WindowMessages, StaleHandleRefused)
{
    DrainQueue();
    int calls = 0;
    auto window = std::make_unique<CWnd>();
    window->SetHandler([&](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_USER) ++calls;
        return 1;
    });
    ASSERT_TRUE(window->CreateEx(0, nullptr, "stale", 0, kNoRect, nullptr, 0));
    const HWND stale = window->m_hWnd;
    ASSERT_TRUE(PostMessage(stale, WM_USER, 0, 0));
    ASSERT_TRUE(SetProp(stale, "p", &calls));
    window.reset();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(PumpMessagesUntil({}, 0));
    EXPECT_EQ(calls, 0);

    struct Case {
        const char* name;
        std::function<LONG_PTR()> call;
        LONG_PTR answer;
    };
    MSG msg{stale, WM_USER, 0, 0, 0};
    RECT rect{};
    char text[8];
    const Case cases[] = {
        {"IsWindow", [&] { return LONG_PTR(IsWindow(stale)); }, FALSE},
        {"SendMessage", [&] { return LONG_PTR(SendMessage(stale, WM_USER, 0, 0)); }, 0},
        {"PostMessage", [&] { return LONG_PTR(PostMessage(stale, WM_USER, 0, 0)); }, FALSE},
        {"DispatchMessage", [&] { return LONG_PTR(DispatchMessage(&msg)); }, 0},
        {"DestroyWindow", [&] { return LONG_PTR(DestroyWindow(stale)); }, FALSE},
        {"GetProp", [&] { return reinterpret_cast<LONG_PTR>(GetProp(stale, "p")); }, 0},
        {"SetProp", [&] { return LONG_PTR(SetProp(stale, "p", &calls)); }, FALSE},
        {"SetWindowLongPtr", [&] { return SetWindowLongPtr(stale, GWLP_USERDATA, 5); }, 0},
        {"GetParent", [&] { return reinterpret_cast<LONG_PTR>(GetParent(stale)); }, 0},
        {"SetTimer", [&] { return LONG_PTR(SetTimer(stale, 1, 10, nullptr)); }, 0},
        {"ShowWindow", [&] { return LONG_PTR(ShowWindow(stale, SW_SHOW)); }, FALSE},
        {"GetWindowRect", [&] { return LONG_PTR(GetWindowRect(stale, &rect)); }, FALSE},
        {"GetWindowText", [&] { return LONG_PTR(GetWindowText(stale, text, sizeof text)); }, 0},
        {"GetWindowThreadProcessId", [&] { return LONG_PTR(GetWindowThreadProcessId(stale, nullptr)); }, 0},
        {"CWnd::FromHandle", [&] { return reinterpret_cast<LONG_PTR>(CWnd::FromHandle(stale)); }, 0},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), c.answer) << c.name;
        if (std::string(c.name) != "CWnd::FromHandle" && std::string(c.name) != "IsWindow") {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE) << c.name;
        }
    }
    EXPECT_EQ(calls, 0);
    // New windows get new handles.
    for (int i = 0; i < 20; ++i) {
        CWnd fresh;
        ASSERT_TRUE(fresh.CreateEx(0, nullptr, "fresh", 0, kNoRect, nullptr, 0));
        EXPECT_NE(fresh.m_hWnd, stale);
    }
}

namespace {

// Subclassing procedures keep the one they replaced in a property of the
// window, as hooks do; each records its passage.
std::vector<std::string>* g_passed = nullptr;

template <int N>
LRESULT Hook(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const std::string name = "hook" + std::to_string(N);
    if (g_passed) g_passed->push_back(name);
    const auto previous = reinterpret_cast<WNDPROC>(GetProp(window, name.c_str()));
    if (message == WM_USER + 50 && N == 2) return 2000;  // kept by this hook
    return CallWindowProc(previous, window, message, wParam, lParam) + (message == WM_USER ? N : 0);
}

template <int N>
void Subclass(HWND window)
{
    const LONG_PTR old = SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Hook<N>));
    ASSERT_NE(old, 0);
    ASSERT_TRUE(SetProp(window, ("hook" + std::to_string(N)).c_str(), reinterpret_cast<HANDLE>(old)));
}

}  // namespace

// Procedures replaced by SetWindowLongPtr run last-in first, each handing on
// through CallWindowProc; put back, the window's own runs alone.
TEST(WindowMessages, SubclassChain)
{
    std::vector<std::string> passed;
    g_passed = &passed;
    CWnd window;
    window.SetHandler([&](UINT message, WPARAM, LPARAM) -> LRESULT {
        passed.push_back("window");
        return message == WM_USER ? 100 : 0;
    });
    ASSERT_TRUE(window.CreateEx(0, nullptr, "hooked", 0, kNoRect, nullptr, 0));
    const HWND h = window.m_hWnd;
    const LONG_PTR own = GetWindowLongPtr(h, GWLP_WNDPROC);
    Subclass<1>(h);
    Subclass<2>(h);
    struct Case {
        const char* name;
        UINT message;
        bool throughMember;  // CWnd::SendMessage rather than ::SendMessage
        LRESULT answer;
        std::vector<std::string> passed;
    };
    const Case cases[] = {
        {"both hooks then the window", WM_USER, false, 103, {"hook2", "hook1", "window"}},
        {"CWnd::SendMessage goes through the hooks too", WM_USER, true, 103, {"hook2", "hook1", "window"}},
        {"a hook keeps a message", WM_USER + 50, false, 2000, {"hook2"}},
    };
    for (const Case& c : cases) {
        passed.clear();
        const LRESULT got = c.throughMember ? window.SendMessage(c.message) : SendMessage(h, c.message, 0, 0);
        EXPECT_EQ(got, c.answer) << c.name;
        EXPECT_EQ(passed, c.passed) << c.name;
    }
    // Only the owner thread replaces the procedure.
    std::thread([&] {
        SetLastError(0);
        EXPECT_EQ(SetWindowLongPtr(h, GWLP_WNDPROC, own), 0);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }).join();
    // Put back in reverse order.
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetProp(h, "hook2"))),
              reinterpret_cast<LONG_PTR>(&Hook<2>));
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetProp(h, "hook1"))),
              reinterpret_cast<LONG_PTR>(&Hook<1>));
    passed.clear();
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 100);
    EXPECT_EQ(passed, std::vector<std::string>{"window"});
    // A hook sees WM_NCDESTROY, the last message, with the handle still valid.
    Subclass<1>(h);
    passed.clear();
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(passed, (std::vector<std::string>{"hook1", "window", "hook1", "window"}));
    EXPECT_EQ(window.m_hWnd, nullptr);
    g_passed = nullptr;
}

// Properties by name, letter case ignored; removing answers the value.
TEST(WindowMessages, Properties)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "props", 0, kNoRect, nullptr, 0));
    const HWND h = window.m_hWnd;
    int a = 0, b = 0;
    enum Op { Set, Get, Remove };
    struct Step {
        Op op;
        const char* name;
        HANDLE value;  // set: the value; get, remove: the answer
    };
    const Step steps[] = {
        {Get, "HookWnd_P", nullptr},   {Set, "HookWnd_P", &a},   {Get, "hookwnd_p", &a},
        {Set, "HOOKWND_P", &b},        {Get, "HookWnd_P", &b},   {Set, "other", &a},
        {Remove, "hookWnd_p", &b},     {Get, "HookWnd_P", nullptr}, {Remove, "HookWnd_P", nullptr},
        {Get, "other", &a},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        if (s.op == Set) {
            EXPECT_TRUE(SetProp(h, s.name, s.value)) << "step " << i;
        } else {
            EXPECT_EQ(s.op == Get ? GetProp(h, s.name) : RemoveProp(h, s.name), s.value) << "step " << i;
        }
    }
    // Another thread reads them.
    HANDLE seen = nullptr;
    std::thread([&] { seen = GetProp(h, "OTHER"); }).join();
    EXPECT_EQ(seen, &a);
    EXPECT_FALSE(SetProp(h, nullptr, &a));
}

namespace {

struct SuspendProbe {
    std::atomic<int> step{0};
    DWORD suspendAnswer = 0;
    DWORD otherAnswer = 0;
    DWORD otherError = 0;
    HANDLE other = nullptr;  // another thread's handle
};

DWORD SuspendingWorker(LPVOID parameter)
{
    auto* probe = static_cast<SuspendProbe*>(parameter);
    probe->step = 1;
    SetLastError(0);
    probe->otherAnswer = SuspendThread(probe->other);
    probe->otherError = GetLastError();
    probe->suspendAnswer = SuspendThread(GetCurrentThread());
    probe->step = 2;
    return 42;
}

DWORD Idle(LPVOID parameter)
{
    while (!static_cast<std::atomic<bool>*>(parameter)->load()) std::this_thread::yield();
    return 7;
}

}  // namespace

// A thread made suspended runs only once resumed; a thread suspends itself
// until another resumes it; another thread is never suspended from outside.
TEST(Synchronization, SuspendAndResume)
{
    std::atomic<bool> stopIdle{false};
    HANDLE idle = CreateThread(nullptr, 0, Idle, &stopIdle, 0, nullptr);
    ASSERT_NE(idle, nullptr);

    SuspendProbe probe;
    probe.other = idle;
    DWORD id = 0;
    HANDLE worker = CreateThread(nullptr, 0, SuspendingWorker, &probe, CREATE_SUSPENDED, &id);
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(worker, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(worker, 0), WAIT_TIMEOUT);
    EXPECT_EQ(probe.step.load(), 0);  // held before its routine
    EXPECT_EQ(ResumeThread(worker), 1u);
    // It suspends itself: a resume before that finds it running (0) and
    // changes nothing; the one that finds it suspended (1) lets it go.
    DWORD before = 0;
    while ((before = ResumeThread(worker)) == 0) {
        EXPECT_NE(probe.step.load(), 2);
        std::this_thread::yield();
    }
    EXPECT_EQ(before, 1u);
    EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(probe.step.load(), 2);
    EXPECT_EQ(probe.suspendAnswer, 0u);
    EXPECT_EQ(probe.otherAnswer, static_cast<DWORD>(-1));
    EXPECT_EQ(probe.otherError, ERROR_NOT_SUPPORTED);
    EXPECT_TRUE(GetExitCodeThread(worker, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(ResumeThread(worker), 0u);  // ended: nothing to resume
    EXPECT_TRUE(CloseHandle(worker));

    // Refused: this thread was not made by CreateThread; handles that are no threads.
    struct Case {
        const char* name;
        std::function<DWORD()> call;
        DWORD error;
    };
    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    const Case cases[] = {
        {"suspending a thread CreateThread did not make", [] { return SuspendThread(GetCurrentThread()); },
         ERROR_INVALID_HANDLE},
        {"resuming a mutex", [&] { return ResumeThread(mutex); }, ERROR_INVALID_HANDLE},
        {"resuming a closed handle", [&] { return ResumeThread(worker); }, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), static_cast<DWORD>(-1)) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_TRUE(CloseHandle(mutex));
    stopIdle = true;
    EXPECT_EQ(WaitForSingleObject(idle, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(idle, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseHandle(idle));
}

// The pump ends at its condition or its deadline; WM_QUIT ends it and stays.
TEST(WindowMessages, PumpUntilConditionOrDeadline)
{
    DrainQueue();
    const DWORD me = GetCurrentThreadId();
    int got = 0;
    const auto count = [&](const MSG& m) {
        if (m.message == WM_USER + 4) ++got;
    };
    EXPECT_TRUE(PumpMessagesUntil([] { return true; }, 0));
    EXPECT_FALSE(PumpMessagesUntil([] { return false; }, 30, count));
    std::thread late([me] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostThreadMessage(me, WM_USER + 4, 0, 0);
    });
    EXPECT_TRUE(PumpMessagesUntil([&] { return got == 1; }, INFINITE, count));
    late.join();
    PostQuitMessage(3);
    ASSERT_TRUE(PostThreadMessage(me, WM_USER + 4, 0, 0));
    EXPECT_FALSE(PumpMessagesUntil([] { return false; }, INFINITE, count));
    EXPECT_EQ(got, 2);  // the post before WM_QUIT ran
    MSG msg{};
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

    // A full queue refuses posts.
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(PostThreadMessage(me, WM_USER, 0, 0));
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(me, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_EQ(DrainQueue().size(), 10000u);
    // A thread that has no queue, or ended.
    DWORD ended = 0;
    std::thread([&] {
        ended = GetCurrentThreadId();
        MSG m;
        PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    }).join();
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(ended, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

// A blocking call's wait: the descriptor, a new message, a timer fallen due,
// the time; what the caller left queued does not end the next wait; sends
// from other threads run meanwhile.
TEST(WindowMessages, MsgWaitForFd)
{
    DrainQueue();
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "socket", 0, kNoRect, nullptr, 0));
    const HWND h = window.m_hWnd;
    const DWORD me = GetCurrentThreadId();

    EXPECT_EQ(MsgWaitForFd(pair[0], MSGWAIT_READ, 20), WAIT_TIMEOUT);
    EXPECT_EQ(MsgWaitForFd(pair[0], MSGWAIT_WRITE, 20), MSGWAIT_FD);
    ASSERT_EQ(::write(pair[1], "x", 1), 1);
    EXPECT_EQ(MsgWaitForFd(pair[0], MSGWAIT_READ, INFINITE), MSGWAIT_FD);
    char byte;
    ASSERT_EQ(::read(pair[0], &byte, 1), 1);

    // A message from another thread; left queued, it does not end the next wait.
    std::thread([me] { PostThreadMessage(me, WM_USER + 8, 0, 0); }).join();
    EXPECT_EQ(MsgWaitForFd(pair[0], MSGWAIT_READ, INFINITE), MSGWAIT_MESSAGE);
    MSG msg{};
    EXPECT_FALSE(PeekMessage(&msg, nullptr, kCancel, kCancel, PM_REMOVE));
    EXPECT_EQ(MsgWaitForFd(pair[0], MSGWAIT_READ, 20), WAIT_TIMEOUT);

    // Another timer's WM_TIMER does not cancel; ours does; the cancel message
    // to a window of the thread is found and taken, the rest stays.
    const UINT_PTR other = SetTimer(nullptr, 0, 10, nullptr);
    EXPECT_EQ(MsgWaitForFd(pair[0], MSGWAIT_READ, INFINITE), MSGWAIT_MESSAGE);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, other);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, kCancel, kCancel, PM_NOREMOVE));
    EXPECT_EQ(MsgWaitForFd(pair[0], MSGWAIT_READ, 20), WAIT_TIMEOUT);  // the due timer was seen
    EXPECT_TRUE(KillTimer(nullptr, other));
    std::thread canceller([h] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PostMessage(h, kCancel, 0, 0);
    });
    EXPECT_EQ(MsgWaitForFd(pair[0], MSGWAIT_READ, INFINITE), MSGWAIT_MESSAGE);
    canceller.join();
    ASSERT_TRUE(PeekMessage(&msg, nullptr, kCancel, kCancel, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, h);
    EXPECT_EQ(DrainQueue(), std::vector<UINT>{WM_USER + 8});

    // A send from another thread runs inside the wait without ending it.
    window.SetHandler([](UINT, WPARAM wParam, LPARAM) -> LRESULT { return static_cast<LRESULT>(wParam * 2); });
    LRESULT answer = 0;
    std::thread sender([&] {
        answer = SendMessage(h, WM_USER, 21, 0);
        ASSERT_EQ(::write(pair[1], "y", 1), 1);
    });
    EXPECT_EQ(MsgWaitForFd(pair[0], MSGWAIT_READ, INFINITE), MSGWAIT_FD);
    sender.join();
    EXPECT_EQ(answer, 42);

    SetLastError(0);
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(MsgWaitForFd(pair[0], MSGWAIT_READ, 20), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(MsgWaitForFd(-1, 0, 10), WAIT_TIMEOUT);
    EXPECT_GE(GetThreadQueueFd(), 0);
    EXPECT_EQ(GetThreadQueueTimeout(), INFINITE);
}
