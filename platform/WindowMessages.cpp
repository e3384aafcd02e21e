/*
 * Provides window, message and timer calls on Linux. Each thread gets a ThreadQueue on first use,
 * registered by thread id, holding posted messages, sends from other threads, timers and a quit
 * flag, with an eventfd doorbell rung on each arrival. Windows live in one global table keyed by
 * handle, each recording its owner queue and thread; a send within the owner thread calls the
 * procedure directly, and one from elsewhere becomes a SentCall delivered to the owner while the
 * sender waits on its own doorbell, serving sends to itself meanwhile. A look at the queue drains
 * the doorbell, serves sends, then takes posted messages, the quit, and due timers in that order.
 * When a thread ends its windows are freed without messages and its queue closed, answering
 * pending sends 0.
 */
#include "WindowMessages.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CString.h"
#include "Clock.h"
#include "Process.h"
#include "ThreadSafety.h"

namespace {

using Clock = std::chrono::steady_clock;
// No deadline; PollTimeout turns it into -1.
constexpr Clock::time_point kNever = Clock::time_point::max();
// With this many posts waiting, Post fails with ERROR_NOT_ENOUGH_QUOTA.
constexpr size_t kPostLimit = 10000;
constexpr DWORD kShortestTimer = 10;
// As a filter, handle -1 selects only messages and timers with no window.
const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// Upper-cases for case-insensitive names; null gives an empty string.
std::string Folded(const char* name)
{
    std::string out(name ? name : "");
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// INFINITE means kNever.
Clock::time_point After(Clock::time_point from, DWORD milliseconds)
{
    if (milliseconds == INFINITE) return kNever;
    return from + std::chrono::milliseconds(milliseconds);
}

// Milliseconds from now to until for poll: -1 for never.
int PollTimeout(Clock::time_point until)
{
    if (until == kNever) return -1;
    const auto now = Clock::now();
    if (until <= now) return 0;
    // Rounded up so a poll never ends before until. Example: 2.3 ms left gives 3; a time already
    // past gives 0; the result is capped at INT_MAX.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

class ThreadQueue;

// A message sent from another thread: the sender waits for its answer.
class SentCall {
public:
    // The sender is held weakly, so a call outlives its sender harmlessly: Complete then rings
    // nobody.
    SentCall(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::weak_ptr<ThreadQueue> sender)
        : m_window(window), m_message(message), m_wParam(wParam), m_lParam(lParam), m_sender(std::move(sender))
    {
    }
    HWND Window() const { return m_window; }
    UINT Message() const { return m_message; }
    WPARAM WParam() const { return m_wParam; }
    LPARAM LParam() const { return m_lParam; }
    // Any thread: records the answer and wakes the sender.
    void Complete(LRESULT result) EXCLUDES(m_lock);
    bool IsDone(LRESULT* result) EXCLUDES(m_lock)
    {
        MutexLock hold(m_lock);
        if (m_done) *result = m_result;
        return m_done;
    }

private:
    const HWND m_window;
    const UINT m_message;
    const WPARAM m_wParam;
    const LPARAM m_lParam;
    const std::weak_ptr<ThreadQueue> m_sender;
    Mutex m_lock;
    bool m_done GUARDED_BY(m_lock) = false;
    LRESULT m_result GUARDED_BY(m_lock) = 0;
};

// due is the next time it fires; taking it schedules the next from interval.
struct Timer {
    HWND window;
    UINT_PTR id;
    DWORD interval;
    Clock::time_point due;
    TIMERPROC proc;
    bool announced;  // its being due was seen by a look at the queue
};

// The queue of one thread. The owner thread takes from it; any thread posts
// or delivers sends. A doorbell (an eventfd) rings for each arrival; each look
// at the queue empties it first, so a wait after a look sees later arrivals.
class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
public:
    // Non-blocking, so Drain never blocks; if eventfd fails m_fd is -1 and waits fall back to
    // polling every 10 ms.
    ThreadQueue() : m_threadId(GetCurrentThreadId()), m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~ThreadQueue()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    DWORD ThreadId() const { return m_threadId; }
    int Fd() const { return m_fd; }

    // Any thread.
    bool Post(const MSG& msg) EXCLUDES(m_lock)
    {
        std::function<void()> wake;
        {
            MutexLock hold(m_lock);
            if (m_closed) {
                SetLastError(ERROR_INVALID_THREAD_ID);
                return false;
            }
            if (m_posted.size() >= kPostLimit) {
                SetLastError(ERROR_NOT_ENOUGH_QUOTA);
                return false;
            }
            m_posted.push_back(msg);
            m_new = true;
            // The wake handler is copied under the lock and called after it is released, from the
            // posting thread.
            wake = m_wake;
        }
        Ring();
        if (wake) wake();
        return true;
    }
    // No quota applies to sends; a closed queue refuses, and SendMessage then returns 0.
    bool Deliver(std::shared_ptr<SentCall> call) EXCLUDES(m_lock)
    {
        std::function<void()> wake;
        {
            MutexLock hold(m_lock);
            if (m_closed) return false;
            m_incoming.push_back(std::move(call));
            wake = m_wake;
        }
        Ring();
        if (wake) wake();
        return true;
    }
    // Adds 1 to the eventfd counter, making its descriptor readable until Drain reads it.
    void Ring()
    {
        if (m_fd < 0) return;
        const uint64_t one = 1;
        const ssize_t written = ::write(m_fd, &one, sizeof one);
        (void)written;  // full only after 2^64 - 2 rings unread
    }
    void SetWake(std::function<void()> wake) EXCLUDES(m_lock)
    {
        MutexLock hold(m_lock);
        m_wake = std::move(wake);
    }

    // The owner thread, at its end: later posts and sends fail, sends waiting
    // are answered 0.
    void Close() EXCLUDES(m_lock)
    {
        std::deque<std::shared_ptr<SentCall>> incoming;
        {
            MutexLock hold(m_lock);
            m_closed = true;
            incoming.swap(m_incoming);
            m_posted.clear();
            m_timers.clear();
            m_wake = nullptr;
        }
        for (auto& call : incoming) call->Complete(0);
    }

    // The owner thread.
    void Drain()
    {
        if (m_fd < 0) return;
        uint64_t count = 0;
        // Reads the counter back to zero so the next poll blocks until a new ring; done before
        // each look, so a ring after the look is not lost.
        const ssize_t got = ::read(m_fd, &count, sizeof count);
        (void)got;  // EAGAIN: nothing rang
    }
    // Waits for the doorbell until until (kNever: no limit).
    void Wait(Clock::time_point until)
    {
        int timeout = PollTimeout(until);
        if (m_fd < 0) {
            // No doorbell: look again every 10 ms.
            ::poll(nullptr, 0, timeout < 0 || timeout > 10 ? 10 : timeout);
            return;
        }
        pollfd p{m_fd, POLLIN, 0};
        ::poll(&p, 1, timeout);
    }
    void ServeIncoming() EXCLUDES(m_lock);
    // What is queued now and due now has been seen.
    void MarkLooked() EXCLUDES(m_lock)
    {
        MutexLock hold(m_lock);
        m_new = false;
        const auto now = Clock::now();
        for (Timer& t : m_timers)
            if (t.due <= now) t.announced = true;
    }
    // Something posted or fallen due since the last look; marks it seen.
    bool TakeNews() EXCLUDES(m_lock)
    {
        MutexLock hold(m_lock);
        bool news = m_new;
        const auto now = Clock::now();
        for (Timer& t : m_timers)
            if (t.due <= now && !t.announced) news = true;
        if (!news) return false;
        m_new = false;
        for (Timer& t : m_timers)
            if (t.due <= now) t.announced = true;
        return true;
    }
    // Posted messages come first, the earliest passing the filters; then the quit; then the due
    // timer with the earliest due time.
    bool Take(MSG* out, HWND filter, UINT first, UINT last, bool remove) EXCLUDES(m_lock)
    {
        // A range of 0 to 0 passes every message.
        const auto passes = [&](UINT m) { return (first == 0 && last == 0) || (m >= first && m <= last); };
        // Null passes every window; kThreadOnly only windowless ones; any other handle only
        // itself, not its children.
        const auto forWindow = [&](HWND h) { return !filter || (filter == kThreadOnly ? !h : h == filter); };
        MutexLock hold(m_lock);
        for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
            if (!forWindow(it->hwnd) || !passes(it->message)) continue;
            *out = *it;
            if (remove) m_posted.erase(it);
            return true;
        }
        // The quit passes whatever the window and range filters; without removal the flag stays.
        if (m_quit) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0, GetTickCount()};
            if (remove) m_quit = false;
            return true;
        }
        if (!passes(WM_TIMER)) return false;
        const auto now = Clock::now();
        Timer* earliest = nullptr;
        for (Timer& t : m_timers)
            if (forWindow(t.window) && t.due <= now && (!earliest || t.due < earliest->due)) earliest = &t;
        if (!earliest) return false;
        *out = MSG{earliest->window, WM_TIMER, earliest->id, reinterpret_cast<LPARAM>(earliest->proc), GetTickCount()};
        if (remove) {
            // Rescheduled from now, not from the old due time, so a late take causes no burst.
            // Example: interval 50, due 100, taken at 130 gives next due 180.
            earliest->due = now + std::chrono::milliseconds(earliest->interval);
            earliest->announced = false;
        }
        return true;
    }
    // When the next timer passing the filter falls due (unannounced: only
    // those not yet seen due); kNever without one.
    Clock::time_point NextDue(HWND filter, bool unannounced) EXCLUDES(m_lock)
    {
        MutexLock hold(m_lock);
        Clock::time_point next = kNever;
        for (const Timer& t : m_timers) {
            if (filter && (filter == kThreadOnly ? t.window != nullptr : t.window != filter)) continue;
            if (unannounced && t.announced) continue;
            next = std::min(next, t.due);
        }
        return next;
    }
    DWORD Timeout() EXCLUDES(m_lock)
    {
        MutexLock hold(m_lock);
        // Zero while anything waits; INFINITE without timers; else the milliseconds to the
        // earliest timer, whatever the filter or announced state.
        if (!m_posted.empty() || !m_incoming.empty() || m_quit) return 0;
        Clock::time_point next = kNever;
        for (const Timer& t : m_timers) next = std::min(next, t.due);
        if (next == kNever) return INFINITE;
        const int ms = PollTimeout(next);
        return static_cast<DWORD>(std::min(ms, 0x7FFFFFFF));
    }
    void PostQuit(int code) EXCLUDES(m_lock)
    {
        {
            MutexLock hold(m_lock);
            // One flag: a second quit before the first is taken only replaces the code.
            m_quit = true;
            m_quitCode = code;
            m_new = true;
        }
        Ring();
    }

    UINT_PTR SetTimer(HWND window, UINT_PTR id, DWORD interval, TIMERPROC proc) EXCLUDES(m_lock)
    {
        static std::atomic<UINT_PTR> s_nextId{1};
        const auto due = Clock::now() + std::chrono::milliseconds(interval);
        MutexLock hold(m_lock);
        for (Timer& t : m_timers) {
            // The same window and id replace the timer and restart its count.
            if (t.window != window || t.id != id) continue;
            t = Timer{window, id, interval, due, proc, false};
            return id;
        }
        // A windowless timer that matched no existing one gets a fresh id from a process-wide
        // counter that skips 0; the id passed in is then ignored.
        if (!window) {
            id = s_nextId.fetch_add(1);
            if (id == 0) id = s_nextId.fetch_add(1);
        }
        m_timers.push_back(Timer{window, id, interval, due, proc, false});
        return id;
    }
    bool KillTimer(HWND window, UINT_PTR id) EXCLUDES(m_lock)
    {
        MutexLock hold(m_lock);
        const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                     [&](const Timer& t) { return t.window == window && t.id == id; });
        if (it == m_timers.end()) return false;
        m_timers.erase(it);
        return true;
    }
    void KillWindowTimers(HWND window) EXCLUDES(m_lock)
    {
        MutexLock hold(m_lock);
        std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
    }
    // Lets DispatchMessage skip a WM_TIMER whose timer was killed or given another procedure since
    // it was taken.
    bool HasTimerProc(HWND window, UINT_PTR id, LPARAM proc) EXCLUDES(m_lock)
    {
        MutexLock hold(m_lock);
        return std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) {
            return t.window == window && t.id == id && reinterpret_cast<LPARAM>(t.proc) == proc;
        });
    }

private:
    const DWORD m_threadId;
    const int m_fd;
    Mutex m_lock;
    std::deque<MSG> m_posted GUARDED_BY(m_lock);
    std::deque<std::shared_ptr<SentCall>> m_incoming GUARDED_BY(m_lock);
    std::vector<Timer> m_timers GUARDED_BY(m_lock);
    bool m_new GUARDED_BY(m_lock) = false;  // posted since the last look
    bool m_quit GUARDED_BY(m_lock) = false;
    // The wParam of the WM_QUIT that Take makes.
    int m_quitCode GUARDED_BY(m_lock) = 0;
    bool m_closed GUARDED_BY(m_lock) = false;
    // Set by SetThreadWakeHandler; called after each post or send delivered to this queue.
    std::function<void()> m_wake GUARDED_BY(m_lock);
};

void SentCall::Complete(LRESULT result)
{
    {
        MutexLock hold(m_lock);
        m_done = true;
        m_result = result;
    }
    // Rings the sender after releasing the lock; a sender thread that has ended is skipped.
    if (const auto sender = m_sender.lock()) sender->Ring();
}

// The queues by thread id. Made once, never freed: threads may end after
// static destruction began.
struct QueueRegistry {
    Mutex lock;
    // Weak, so the registry never keeps a queue alive; the thread's QueueHolder owns it.
    std::map<DWORD, std::weak_ptr<ThreadQueue>> queues GUARDED_BY(lock);
};

QueueRegistry& Queues()
{
    static QueueRegistry* registry = new QueueRegistry;
    return *registry;
}

std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId)
{
    QueueRegistry& r = Queues();
    MutexLock hold(r.lock);
    const auto it = r.queues.find(threadId);
    // Null for an unknown id or a queue whose thread has ended.
    return it == r.queues.end() ? nullptr : it->second.lock();
}

struct Window {
    std::weak_ptr<ThreadQueue> owner;
    // Kept apart from owner so ownership checks compare thread ids even after the queue is gone.
    DWORD ownerThread = 0;
    WNDPROC proc = nullptr;
    std::string className;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    HWND parent = nullptr;
    // Relative to the parent; GetWindowRect adds each ancestor's offset.
    RECT rect{0, 0, 0, 0};
    LONG_PTR userData = 0;
    std::vector<std::pair<std::string, HANDLE>> props;  // by upper-case name
    // Set by the first DestroyWindow, so calls made while destroying return at once.
    bool destroying = false;
};

struct WindowTable {
    Mutex lock;
    std::map<std::uintptr_t, Window> windows GUARDED_BY(lock);
    // Handles start at 0x10000 and grow by 4, so the map's order is creation order and handles are
    // never reused.
    std::uintptr_t next GUARDED_BY(lock) = 0x10000;
    std::map<std::string, WNDPROC> classes GUARDED_BY(lock);  // by upper-case name
};

WindowTable& Windows()
{
    static WindowTable* table = new WindowTable;
    return *table;
}

std::uintptr_t Key(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// The window of a handle, the table held; null with the last error set.
Window* Find(WindowTable& t, HWND window) REQUIRES(t.lock)
{
    const auto it = t.windows.find(Key(window));
    if (it == t.windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return &it->second;
}

// Runs f on the window under the table's lock; false for a stale handle.
template <class F>
bool WithWindow(HWND window, F f)
{
    WindowTable& t = Windows();
    MutexLock hold(t.lock);
    Window* w = Find(t, window);
    if (!w) return false;
    f(*w);
    return true;
}

// The owner thread ends: its queue and windows go with it.
void EndThread(const std::shared_ptr<ThreadQueue>& queue);

struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    // The thread_local runs this at thread exit, which ends the thread's windows and queue.
    ~QueueHolder()
    {
        if (queue) EndThread(queue);
    }
};
thread_local QueueHolder t_holder;

ThreadQueue& Here()
{
    if (!t_holder.queue) {
        auto queue = std::make_shared<ThreadQueue>();
        QueueRegistry& r = Queues();
        {
            MutexLock hold(r.lock);
            // A later thread that gets the same id replaces this entry.
            r.queues[queue->ThreadId()] = queue;
        }
        t_holder.queue = std::move(queue);
    }
    return *t_holder.queue;
}

// Frees window and its descendants, sending nothing; their timers too.
void Forget(HWND window)
{
    std::vector<std::pair<HWND, std::shared_ptr<ThreadQueue>>> gone;
    {
        WindowTable& t = Windows();
        MutexLock hold(t.lock);
        std::vector<HWND> todo{window};
        while (!todo.empty()) {
            const HWND h = todo.back();
            todo.pop_back();
            const auto it = t.windows.find(Key(h));
            if (it == t.windows.end()) continue;
            gone.emplace_back(h, it->second.owner.lock());
            t.windows.erase(it);
            for (const auto& [key, w] : t.windows)
                if (w.parent == h) todo.push_back(reinterpret_cast<HWND>(key));
        }
    }
    for (auto& [h, owner] : gone)
        if (owner) owner->KillWindowTimers(h);
}

void EndThread(const std::shared_ptr<ThreadQueue>& queue)
{
    {
        QueueRegistry& r = Queues();
        MutexLock hold(r.lock);
        const auto it = r.queues.find(queue->ThreadId());
        // Erased only if the entry is still this queue, since a newer thread may hold the same id.
        if (it != r.queues.end() && it->second.lock() == queue) r.queues.erase(it);
    }
    std::vector<HWND> owned;
    {
        WindowTable& t = Windows();
        MutexLock hold(t.lock);
        for (const auto& [key, w] : t.windows)
            if (w.owner.lock() == queue) owned.push_back(reinterpret_cast<HWND>(key));
    }
    for (HWND h : owned) Forget(h);
    // Closed last, so pending sends are answered 0 and later posts fail.
    queue->Close();
}

// The window's procedure with the message, on this thread; 0 for a stale
// handle.
LRESULT CallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    // The procedure is read under the lock and called after it, so it may use any window call; a
    // null procedure gives 0.
    if (!WithWindow(window, [&](Window& w) { proc = w.proc; }) || !proc) return 0;
    return proc(window, message, wParam, lParam);
}

void ThreadQueue::ServeIncoming()
{
    for (;;) {
        std::shared_ptr<SentCall> call;
        {
            MutexLock hold(m_lock);
            if (m_incoming.empty()) return;
            // One call at a time: calls arriving while one runs are served by the same loop.
            call = std::move(m_incoming.front());
            m_incoming.pop_front();
        }
        call->Complete(CallProc(call->Window(), call->Message(), call->WParam(), call->LParam()));
    }
}

bool OwnedHere(const Window& w) { return w.ownerThread == GetCurrentThreadId(); }

}  // namespace

// Windows ---------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* windowClass)
{
    // A procedure and a non-empty name are required.
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName || !*windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowTable& t = Windows();
    MutexLock hold(t.lock);
    // At most 0x3FFF classes.
    if (t.classes.size() >= 0x3FFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // Names compare case-insensitively; a repeat fails.
    if (!t.classes.emplace(Folded(windowClass->lpszClassName), windowClass->lpfnWndProc).second) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // The atom follows from the count: the first class gets 0xC000, the second 0xC001.
    return static_cast<ATOM>(0xC000 + t.classes.size() - 1);
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, UINT id, LPVOID param)
{
    // Makes sure this thread has a queue before the window records it as owner.
    ThreadQueue& here = Here();
    HWND window = nullptr;
    {
        WindowTable& t = Windows();
        MutexLock hold(t.lock);
        const auto cls = t.classes.find(Folded(className));
        if (cls == t.classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        // A stale parent fails with the handle error Find sets.
        if (parent && !Find(t, parent)) return nullptr;
        window = reinterpret_cast<HWND>(t.next);
        t.next += 4;
        Window w;
        w.owner = here.weak_from_this();
        w.ownerThread = here.ThreadId();
        w.proc = cls->second;
        w.className = className;
        w.text = windowName ? windowName : "";
        w.style = style;
        w.exStyle = exStyle;
        w.id = id;
        w.parent = parent;
        w.rect = RECT{x, y, x + width, y + height};
        t.windows.emplace(Key(window), std::move(w));
    }
    // Filled in CREATESTRUCT field order; WM_CREATE is sent after the table's lock is released so
    // the procedure can use the window.
    CREATESTRUCT create{param, parent, id, height, width, y, x, static_cast<LONG>(style), windowName, className,
                        exStyle};
    // A procedure answering -1 refuses: the window is destroyed, receiving WM_DESTROY and
    // WM_NCDESTROY, and the call returns null.
    if (CallProc(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        if (IsWindow(window)) (void)DestroyWindow(window);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The procedure may have destroyed the window during WM_CREATE.
    if (!IsWindow(window)) return nullptr;  // it destroyed itself
    return window;
}

// Only the owner thread may destroy: WM_DESTROY goes to the window, then its children are
// destroyed depth-first, then WM_NCDESTROY, then Forget frees it with any descendants left.
BOOL DestroyWindow(HWND window)
{
    bool allowed = false;
    bool again = false;
    if (!WithWindow(window, [&](Window& w) {
            allowed = OwnedHere(w);
            again = w.destroying;
            if (allowed) w.destroying = true;
        }))
        return FALSE;
    if (!allowed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (again) return TRUE;  // already on its way
    CallProc(window, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        WindowTable& t = Windows();
        MutexLock hold(t.lock);
        for (const auto& [key, w] : t.windows)
            if (w.parent == window) children.push_back(reinterpret_cast<HWND>(key));
    }
    for (HWND child : children) {
        // A child owned by another thread cannot be destroyed from here, so its handle is freed
        // without messages.
        if (!DestroyWindow(child)) (void)ReleaseWindowHandle(child);
    }
    CallProc(window, WM_NCDESTROY, 0, 0);
    Forget(window);
    return TRUE;
}

// From any thread: frees the window and its descendants without messages.
BOOL ReleaseWindowHandle(HWND window)
{
    if (!IsWindow(window)) return FALSE;
    Forget(window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    if (!window) return FALSE;
    WindowTable& t = Windows();
    MutexLock hold(t.lock);
    return t.windows.count(Key(window)) ? TRUE : FALSE;
}

HWND GetParent(HWND window)
{
    HWND parent = nullptr;
    WithWindow(window, [&](Window& w) { parent = w.parent; });
    return parent;
}

BOOL IsChild(HWND parent, HWND window)
{
    if (!parent) return FALSE;
    WindowTable& t = Windows();
    MutexLock hold(t.lock);
    // Every ancestor counts, not only the direct parent. Example: with A above B above C,
    // IsChild(A, C) is TRUE.
    for (HWND h = window;;) {
        const auto it = t.windows.find(Key(h));
        if (it == t.windows.end() || !it->second.parent) return FALSE;
        if (it->second.parent == parent) return TRUE;
        h = it->second.parent;
    }
}

HWND GetWindow(HWND window, UINT command)
{
    WindowTable& t = Windows();
    MutexLock hold(t.lock);
    const Window* w = Find(t, window);
    if (!w) return nullptr;
    const HWND parent = command == GW_CHILD ? window : w->parent;
    const std::uintptr_t self = Key(window);
    HWND found = nullptr;
    for (const auto& [key, other] : t.windows) {
        if (other.parent != parent) continue;
        // Siblings are ordered by handle, that is by creation: GW_CHILD and GW_HWNDFIRST take the
        // first, GW_HWNDLAST the last, GW_HWNDNEXT the first above self, GW_HWNDPREV the last
        // below. Example: siblings 0x10000, 0x10004, 0x10008 around 0x10004 give 0x10008 and
        // 0x10000. Other commands give null.
        const bool take = command == GW_CHILD || command == GW_HWNDFIRST ? !found
                          : command == GW_HWNDLAST                       ? true
                          : command == GW_HWNDNEXT                       ? key > self && !found
                          : command == GW_HWNDPREV                       ? key < self
                                                                         : false;
        if (take) found = reinterpret_cast<HWND>(key);
    }
    return found;
}

HWND GetTopWindow(HWND window)
{
    WindowTable& t = Windows();
    MutexLock hold(t.lock);
    if (window && !Find(t, window)) return nullptr;
    // Null window: the first top-level window.
    for (const auto& [key, w] : t.windows)
        if (w.parent == window) return reinterpret_cast<HWND>(key);
    return nullptr;
}

HWND GetDlgItem(HWND parent, int id)
{
    WindowTable& t = Windows();
    MutexLock hold(t.lock);
    if (!Find(t, parent)) return nullptr;
    // Direct children only; the first with the id wins.
    for (const auto& [key, w] : t.windows)
        if (w.parent == parent && static_cast<int>(w.id) == id) return reinterpret_cast<HWND>(key);
    return nullptr;
}

int GetDlgCtrlID(HWND window)
{
    int id = 0;
    WithWindow(window, [&](Window& w) { id = static_cast<int>(w.id); });
    return id;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    DWORD thread = 0;
    if (!WithWindow(window, [&](Window& w) { thread = w.ownerThread; })) return 0;
    // Every window belongs to this process.
    if (processId) *processId = GetCurrentProcessId();
    return thread;
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value)
{
    // Cleared first so a caller can tell an old value of 0 from a failure, which also returns 0.
    SetLastError(0);
    LONG_PTR old = 0;
    bool ok = true;
    if (!WithWindow(window, [&](Window& w) {
            switch (index) {
            case GWLP_WNDPROC:
                // Only the procedure is restricted: the owner thread must set it, and not to null.
                if (!OwnedHere(w)) {
                    SetLastError(ERROR_ACCESS_DENIED);
                    ok = false;
                } else if (!value) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    ok = false;
                } else {
                    old = reinterpret_cast<LONG_PTR>(w.proc);
                    w.proc = reinterpret_cast<WNDPROC>(value);
                }
                break;
            case GWLP_ID:
                old = w.id;
                w.id = static_cast<UINT>(value);
                break;
            case GWL_STYLE:
                old = w.style;
                w.style = static_cast<DWORD>(value);
                break;
            case GWL_EXSTYLE:
                old = w.exStyle;
                w.exStyle = static_cast<DWORD>(value);
                break;
            case GWLP_USERDATA:
                old = w.userData;
                w.userData = value;
                break;
            default:
                SetLastError(ERROR_INVALID_INDEX);
                ok = false;
            }
        }))
        return 0;
    return ok ? old : 0;
}

LONG_PTR GetWindowLongPtr(HWND window, int index)
{
    SetLastError(0);
    LONG_PTR value = 0;
    WithWindow(window, [&](Window& w) {
        switch (index) {
        case GWLP_WNDPROC: value = reinterpret_cast<LONG_PTR>(w.proc); break;
        case GWLP_ID: value = w.id; break;
        case GWL_STYLE: value = w.style; break;
        case GWL_EXSTYLE: value = w.exStyle; break;
        case GWLP_USERDATA: value = w.userData; break;
        // An unknown index returns 0 with ERROR_INVALID_INDEX; a stale handle returns 0 with the
        // handle error.
        default: SetLastError(ERROR_INVALID_INDEX);
        }
    });
    return value;
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM, LPARAM)
{
    // WM_CLOSE destroys the window; every other message is ignored and answered 0.
    if (message == WM_CLOSE) (void)DestroyWindow(window);
    return 0;
}

BOOL SetProp(HWND window, LPCSTR name, HANDLE data)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Property names are upper-cased, so they match case-insensitively; setting a name again
    // replaces its value.
    const std::string key = Folded(name);
    return WithWindow(window, [&](Window& w) {
        for (auto& p : w.props)
            if (p.first == key) {
                p.second = data;
                return;
            }
        w.props.emplace_back(key, data);
    }) ? TRUE : FALSE;
}

HANDLE GetProp(HWND window, LPCSTR name)
{
    if (!name) return nullptr;
    const std::string key = Folded(name);
    HANDLE data = nullptr;
    WithWindow(window, [&](Window& w) {
        for (const auto& p : w.props)
            if (p.first == key) data = p.second;
    });
    return data;
}

HANDLE RemoveProp(HWND window, LPCSTR name)
{
    if (!name) return nullptr;
    const std::string key = Folded(name);
    HANDLE data = nullptr;
    WithWindow(window, [&](Window& w) {
        const auto it = std::find_if(w.props.begin(), w.props.end(), [&](const auto& p) { return p.first == key; });
        if (it == w.props.end()) return;
        data = it->second;
        w.props.erase(it);
    });
    return data;
}

BOOL SetWindowText(HWND window, LPCSTR text)
{
    return WithWindow(window, [&](Window& w) { w.text = text ? text : ""; }) ? TRUE : FALSE;
}

int GetWindowText(HWND window, LPSTR buffer, int size)
{
    std::string text;
    if (!WithWindow(window, [&](Window& w) { text = w.text; })) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    if (!buffer || size <= 0) return 0;
    // Truncates to size - 1 and terminates; returns the characters copied. Example: "Hello" with
    // size 4 gives "Hel" and 3.
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int GetWindowTextLength(HWND window)
{
    int length = 0;
    WithWindow(window, [&](Window& w) { length = static_cast<int>(w.text.size()); });
    return length;
}

BOOL ShowWindow(HWND window, int command)
{
    bool was = false;
    // Any command but SW_HIDE shows.
    const bool show = command != SW_HIDE;
    if (!WithWindow(window, [&](Window& w) {
            was = (w.style & WS_VISIBLE) != 0;
            w.style = show ? (w.style | WS_VISIBLE) : (w.style & ~WS_VISIBLE);
        }))
        return FALSE;
    // WM_SHOWWINDOW only when visibility changes, sent after the lock is released; the result is
    // the previous visibility.
    if (was != show) SendMessage(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    WindowTable& t = Windows();
    MutexLock hold(t.lock);
    for (HWND h = window; h;) {
        const auto it = t.windows.find(Key(h));
        // The window and every ancestor need WS_VISIBLE; a stale ancestor gives FALSE.
        if (it == t.windows.end() || !(it->second.style & WS_VISIBLE)) return FALSE;
        h = it->second.parent;
    }
    return window ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    bool wasDisabled = false;
    if (!WithWindow(window, [&](Window& w) {
            wasDisabled = (w.style & WS_DISABLED) != 0;
            w.style = enable ? (w.style & ~WS_DISABLED) : (w.style | WS_DISABLED);
        }))
        return FALSE;
    // WM_ENABLE only when the state changes; the result tells whether it was disabled before.
    if (wasDisabled != !enable) SendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    bool enabled = false;
    WithWindow(window, [&](Window& w) { enabled = !(w.style & WS_DISABLED); });
    return enabled ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    RECT old{};
    const RECT now{x, y, x + width, y + height};
    if (!WithWindow(window, [&](Window& w) {
            old = w.rect;
            w.rect = now;
        }))
        return FALSE;
    // WM_MOVE when the origin changes, WM_SIZE when the size changes; each coordinate goes into
    // lParam truncated to 16 bits.
    if (old.left != now.left || old.top != now.top)
        SendMessage(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    if (old.right - old.left != width || old.bottom - old.top != height)
        SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    RECT place{};
    if (!WithWindow(window, [&](Window& w) { place = w.rect; })) return FALSE;
    // The insert-after handle is ignored; SWP_NOMOVE and SWP_NOSIZE keep the current place and
    // size.
    if (flags & SWP_NOMOVE) {
        x = place.left;
        y = place.top;
    }
    if (flags & SWP_NOSIZE) {
        width = place.right - place.left;
        height = place.bottom - place.top;
    }
    if (!MoveWindow(window, x, y, width, height, TRUE)) return FALSE;
    if (flags & SWP_SHOWWINDOW) (void)ShowWindow(window, SW_SHOW);
    if (flags & SWP_HIDEWINDOW) (void)ShowWindow(window, SW_HIDE);
    // A handler of the messages above may have destroyed the window.
    return IsWindow(window);
}

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    if (!rect) return FALSE;
    WindowTable& t = Windows();
    MutexLock hold(t.lock);
    const Window* w = Find(t, window);
    if (!w) return FALSE;
    RECT r = w->rect;
    for (HWND p = w->parent; p;) {
        const auto it = t.windows.find(Key(p));
        if (it == t.windows.end()) break;
        // Each ancestor's origin is added. Example: a child at (10, 20) inside a parent at (100,
        // 50) gives left 110, top 70.
        r.left += it->second.rect.left;
        r.right += it->second.rect.left;
        r.top += it->second.rect.top;
        r.bottom += it->second.rect.top;
        p = it->second.parent;
    }
    *rect = r;
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    if (!rect) return FALSE;
    // At the origin, with the window's size.
    return WithWindow(window, [&](Window& w) {
        *rect = RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
    }) ? TRUE : FALSE;
}

// Messages --------------------------------------------------------------------

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> owner;
    DWORD ownerThread = 0;
    if (!WithWindow(window, [&](Window& w) {
            owner = w.owner.lock();
            ownerThread = w.ownerThread;
        }))
        return 0;
    // The owner thread calls the procedure directly.
    if (ownerThread == GetCurrentThreadId()) return CallProc(window, message, wParam, lParam);
    if (!owner) return 0;
    ThreadQueue& here = Here();
    auto call = std::make_shared<SentCall>(window, message, wParam, lParam, here.weak_from_this());
    if (!owner->Deliver(call)) return 0;
    // The owner is released so the wait does not keep its queue alive.
    owner.reset();
    for (;;) {
        // Drained before checking so the ring of the answer is never lost; sends to this thread
        // are served meanwhile, so two threads sending to each other do not deadlock. Posted
        // messages wait.
        here.Drain();
        LRESULT result = 0;
        if (call->IsDone(&result)) return result;
        here.ServeIncoming();
        if (call->IsDone(&result)) return result;
        here.Wait(kNever);
    }
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const MSG msg{window, message, wParam, lParam, GetTickCount()};
    // A null window posts a thread message to this thread.
    if (!window) return Here().Post(msg) ? TRUE : FALSE;
    std::shared_ptr<ThreadQueue> owner;
    if (!WithWindow(window, [&](Window& w) { owner = w.owner.lock(); })) return FALSE;
    if (!owner) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return owner->Post(msg) ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<ThreadQueue> queue =
        threadId == GetCurrentThreadId() ? Here().shared_from_this() : FindQueue(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return queue->Post(MSG{nullptr, message, wParam, lParam, GetTickCount()}) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) { Here().PostQuit(exitCode); }

BOOL PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT remove)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ThreadQueue& here = Here();
    // Drain, mark as seen, serve sends, then take: sends are served even when nothing is returned.
    here.Drain();
    here.MarkLooked();
    here.ServeIncoming();
    return here.Take(msg, window, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessage(LPMSG msg, HWND window, UINT first, UINT last)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ThreadQueue& here = Here();
    const bool timers = (first == 0 && last == 0) || (WM_TIMER >= first && WM_TIMER <= last);
    for (;;) {
        // WM_QUIT is taken and reported as FALSE.
        if (PeekMessage(msg, window, first, last, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
        // Waits for the next due timer only when the range lets WM_TIMER through; otherwise until
        // a ring.
        here.Wait(timers ? here.NextDue(window, false) : kNever);
    }
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // A timer message calls its procedure only if that timer still exists on this thread with
        // that procedure.
        if (!t_holder.queue || !t_holder.queue->HasTimerProc(msg->hwnd, msg->wParam, msg->lParam)) return 0;
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    WNDPROC proc = nullptr;
    bool mine = false;
    if (!WithWindow(msg->hwnd, [&](Window& w) {
            mine = OwnedHere(w);
            proc = w.proc;
        }))
        return 0;
    // Only the owner thread dispatches to a window.
    if (!mine) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return CallWindowProc(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PumpMessagesUntil(const std::function<bool()>& condition, DWORD milliseconds,
                       const std::function<void(const MSG&)>& threadMessage)
{
    ThreadQueue& here = Here();
    const auto deadline = After(Clock::now(), milliseconds);
    for (;;) {
        if (condition && condition()) return TRUE;
        MSG msg{};
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit is posted again so an outer loop also sees it.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return FALSE;
            }
            // Windowless messages go to threadMessage, except timers with a procedure, which are
            // dispatched.
            if (!msg.hwnd && !(msg.message == WM_TIMER && msg.lParam)) {
                if (threadMessage) threadMessage(msg);
            } else {
                DispatchMessage(&msg);
            }
            continue;
        }
        // Sends run by PeekMessage may have met it.
        if (condition && condition()) return TRUE;
        if (Clock::now() >= deadline) return FALSE;
        here.Wait(std::min(deadline, here.NextDue(nullptr, false)));
    }
}

DWORD MsgWaitForFd(int fd, DWORD events, DWORD milliseconds)
{
    ThreadQueue& here = Here();
    const auto deadline = After(Clock::now(), milliseconds);
    short wanted = 0;
    if (events & MSGWAIT_READ) wanted |= POLLIN;
    if (events & MSGWAIT_WRITE) wanted |= POLLOUT;
    for (;;) {
        here.Drain();
        here.ServeIncoming();
        // Only posts or timers newly due since the last look return; sends are served here without
        // returning.
        if (here.TakeNews()) return MSGWAIT_MESSAGE;
        // Only unannounced timers bound the wait, so a due timer already seen does not make it
        // spin.
        const auto until = std::min(deadline, here.NextDue(nullptr, true));
        pollfd fds[2];
        nfds_t count = 0;
        int timeout = PollTimeout(until);
        if (here.Fd() >= 0) {
            fds[count++] = pollfd{here.Fd(), POLLIN, 0};
        } else if (timeout < 0 || timeout > 10) {
            timeout = 10;  // no doorbell: look again every 10 ms
        }
        const nfds_t mine = count;
        if (fd >= 0) fds[count++] = pollfd{fd, wanted, 0};
        const int ready = ::poll(count ? fds : nullptr, count, timeout);
        if (ready > 0 && fd >= 0) {
            const short got = fds[mine].revents;
            // An invalid descriptor fails; error and hang-up count as ready.
            if (got & POLLNVAL) {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            if (got & (wanted | POLLERR | POLLHUP)) return MSGWAIT_FD;
        }
        // One last look at the deadline, so news that arrived during the final wait is not
        // reported as a timeout.
        if (Clock::now() >= deadline) {
            here.Drain();
            here.ServeIncoming();
            return here.TakeNews() ? MSGWAIT_MESSAGE : WAIT_TIMEOUT;
        }
    }
}

// The handler runs on the posting or sending thread.
void SetThreadWakeHandler(std::function<void()> handler) { Here().SetWake(std::move(handler)); }

DWORD GetThreadQueueTimeout() { return Here().Timeout(); }

// -1 when the thread has no doorbell.
int GetThreadQueueFd() { return Here().Fd(); }

// Timers ----------------------------------------------------------------------

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC proc)
{
    // A window's timer can only be set by its owner thread.
    if (window) {
        bool mine = false;
        if (!WithWindow(window, [&](Window& w) { mine = OwnedHere(w); })) return 0;
        if (!mine) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    // Intervals below 10 ms are raised. Example: 0 or 5 gives 10.
    const DWORD interval = std::clamp<DWORD>(milliseconds, kShortestTimer, 0x7FFFFFFF);
    const UINT_PTR got = Here().SetTimer(window, id, interval, proc);
    // A window timer with id 0 returns 1, so success does not read as failure.
    return window && got == 0 ? 1 : got;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    // Only this thread's timers, matched by window and id; a thread without a queue always fails.
    if (!t_holder.queue || !t_holder.queue->KillTimer(window, id)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

// Registered messages ---------------------------------------------------------

namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

Mutex g_registeredLock;
std::map<CString, UINT> g_registered GUARDED_BY(g_registeredLock);  // by upper-case name

}  // namespace

UINT RegisterWindowMessage(const char* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CString key(name);
    key.MakeUpper();
    MutexLock hold(g_registeredLock);
    const auto it = g_registered.find(key);
    if (it != g_registered.end()) return it->second;
    // Ids follow the count, the first name getting 0xC000; at most 16384 names fit before 0xFFFF.
    const UINT next = kFirstRegistered + static_cast<UINT>(g_registered.size());
    if (next > kLastRegistered) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    g_registered.emplace(key, next);
    return next;
}
