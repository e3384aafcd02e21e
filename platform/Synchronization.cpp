/*
 * Emulates Windows mutexes, events and threads inside one process. Each object is a KernelObject
 * with its own std::mutex and condition variable. Add files it in a global map keyed by a handle,
 * and every call looks the handle up there. The look-up returns a shared_ptr, which keeps the
 * object alive through a wait even if CloseHandle drops it meanwhile. A thread also reaches its
 * own object through the thread-local t_end: GetCurrentThread's pseudo-handle resolves to it, and
 * its destruction at thread exit marks the object ended. Named objects are refused, so nothing is
 * shared between processes.
 */
#include "Synchronization.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/resource.h>

#include "Process.h"
#include "ThreadSafety.h"

namespace {

// Anything WaitForSingleObject can wait on; Wait answers WAIT_OBJECT_0 or WAIT_TIMEOUT.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual DWORD Wait(DWORD milliseconds) = 0;
};

// Waits on changed under hold until ready; false when milliseconds passed.
template <class Ready>
bool WaitFor(std::condition_variable& changed, std::unique_lock<std::mutex>& hold, DWORD milliseconds, Ready ready)
{
    // wait_for with a predicate returns the predicate's final value, so a state that became ready
    // right at the deadline still counts; 0 ms checks once and returns.
    if (milliseconds == INFINITE) {
        changed.wait(hold, ready);
        return true;
    }
    return changed.wait_for(hold, std::chrono::milliseconds(milliseconds), ready);
}

class MutexObject : public KernelObject {
public:
    // A mutex created with an initial owner starts held once by that thread.
    explicit MutexObject(DWORD owner) : m_owner(owner), m_count(owner ? 1 : 0) {}

    DWORD Wait(DWORD milliseconds) override
    {
        const DWORD me = GetCurrentThreadId();
        std::unique_lock<std::mutex> hold(m_lock);
        // Recursive: the owner passes straight through and adds one to the count. Taking it twice
        // gives a count of 2, so it needs two releases before another thread gets it.
        if (!WaitFor(m_released, hold, milliseconds, [&] { return m_count == 0 || m_owner == me; }))
            return WAIT_TIMEOUT;
        m_owner = me;
        ++m_count;
        return WAIT_OBJECT_0;
    }

    bool Release()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Only the owning thread may release; releasing a mutex with a count of zero also fails.
        if (m_count == 0 || m_owner != GetCurrentThreadId()) return false;
        if (--m_count == 0) {
            m_owner = 0;
            // Waking one waiter is enough, because only one can take the mutex; that waiter checks
            // its predicate again on waking.
            m_released.notify_one();
        }
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_released;
    DWORD m_owner;
    DWORD m_count;
};

class ThreadObject : public KernelObject {
public:
    // A thread created with CREATE_SUSPENDED starts with a count of 1, so it waits in Start until
    // ResumeThread.
    explicit ThreadObject(DWORD suspendCount) : m_suspendCount(suspendCount) {}

    // Until the thread ended.
    DWORD Wait(DWORD milliseconds) override
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return WaitFor(m_changed, hold, milliseconds, [&] { return m_ended; }) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
    DWORD Suspend()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        // Only the thread itself gets here, because SuspendThread checks this. It blocks until
        // another thread's ResumeThread brings the count back to 0, then returns the count it had
        // before.
        const DWORD before = m_suspendCount++;
        m_changed.wait(hold, [&] { return m_suspendCount == 0; });
        return before;
    }
    DWORD Resume()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const DWORD before = m_suspendCount;
        // Example: suspended once, the count is 1; ResumeThread returns 1, drops the count to 0
        // and wakes Start or Suspend. At a count of 0 it returns 0 and changes nothing.
        if (m_suspendCount > 0 && --m_suspendCount == 0) m_changed.notify_all();
        return before;
    }
    // The new thread: its id, then the wait for the first resume.
    void Start()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        // Id() in CreateThread waits for this, so the creator has the id before the routine runs.
        m_id = GetCurrentThreadId();
        m_changed.notify_all();
        m_changed.wait(hold, [&] { return m_suspendCount == 0; });
    }
    DWORD Id()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return m_id != 0; });
        return m_id;
    }
    void End(DWORD code)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_exitCode = code;
        m_ended = true;
        m_changed.notify_all();
    }
    DWORD ExitCode()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_ended ? m_exitCode : STILL_ACTIVE;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    DWORD m_suspendCount;
    DWORD m_id = 0;
    DWORD m_exitCode = 0;

public:
    // It is atomic and read without m_lock by SetThreadPriority and GetThreadPriority.
    std::atomic<int> m_priority{THREAD_PRIORITY_NORMAL};

private:
    bool m_ended = false;
};

class EventObject : public KernelObject {
public:
    EventObject(bool manualReset, bool set) : m_manualReset(manualReset), m_set(set) {}

    DWORD Wait(DWORD milliseconds) override
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (!WaitFor(m_changed, hold, milliseconds, [&] { return m_set; })) return WAIT_TIMEOUT;
        // An auto-reset event is cleared by the one waiter that saw it set.
        if (!m_manualReset) m_set = false;
        return WAIT_OBJECT_0;
    }
    void Set(bool set)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_set = set;
        if (set) {
            // A manual-reset event stays set, so every waiter may pass; an auto-reset event passes
            // only one, which clears it. Clearing the event (ResetEvent) wakes nobody.
            if (m_manualReset) m_changed.notify_all();
            else m_changed.notify_one();
        }
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    const bool m_manualReset;
    bool m_set;
};

// This pseudo-handle is never stored in g_handles; FindThread maps it to the calling thread's own
// object.
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

// A thread made by CreateThread: its object, told of the end when the
// thread's last thread-local state goes (this one is made first).
struct ThreadEnd {
    std::shared_ptr<ThreadObject> thread;
    DWORD code = 0;
    ~ThreadEnd()
    {
        if (thread) thread->End(code);
    }
};
// t_end stays empty in threads not made by CreateThread, so the pseudo-handle fails with
// ERROR_INVALID_HANDLE there.
thread_local ThreadEnd t_end;

Mutex g_handlesLock;
std::map<HANDLE, std::shared_ptr<KernelObject>> g_handles GUARDED_BY(g_handlesLock);

std::shared_ptr<KernelObject> Find(HANDLE handle)
{
    MutexLock hold(g_handlesLock);
    const auto it = g_handles.find(handle);
    if (it == g_handles.end()) return nullptr;
    return it->second;
}

HANDLE Add(std::shared_ptr<KernelObject> object)
{
    // The handle is the object's address, which is distinct for every object that is alive at the
    // same time.
    HANDLE handle = object.get();
    MutexLock hold(g_handlesLock);
    g_handles.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<ThreadObject> FindThread(HANDLE handle)
{
    if (handle == kCurrentThread) return t_end.thread;
    return std::dynamic_pointer_cast<ThreadObject>(Find(handle));
}

}  // namespace

HANDLE CreateMutex(const void*, BOOL initialOwner, const char* name)
{
    if (name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Add(std::make_shared<MutexObject>(initialOwner ? GetCurrentThreadId() : 0));
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    // The shared_ptr copy keeps the object alive until this wait returns, even if CloseHandle runs
    // during it.
    const std::shared_ptr<KernelObject> object = Find(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(milliseconds);
}

BOOL ReleaseMutex(HANDLE mutex)
{
    const auto object = std::dynamic_pointer_cast<MutexObject>(Find(mutex));
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    MutexLock hold(g_handlesLock);
    // This only drops the map's reference; a running thread still holds its object through its
    // lambda and t_end.
    if (g_handles.erase(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HANDLE CreateThread(const void*, size_t, LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD flags,
                    LPDWORD threadId)
{
    if (!routine) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<ThreadObject>((flags & CREATE_SUSPENDED) ? 1 : 0);
    try {
        // The lambda holds its own reference to the thread object, so closing the handle early
        // does not end it.
        std::thread([thread, routine, parameter] {
            t_end.thread = thread;
            thread->Start();
            // The routine's return value is stored in t_end and becomes the exit code when t_end
            // is destroyed at thread exit, which also ends waits on the handle.
            t_end.code = routine(parameter);
        }).detach();
    } catch (const std::system_error&) {
        // std::thread throws system_error when no thread can be started.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Blocks until the new thread has recorded its id in Start.
    const DWORD id = thread->Id();
    if (threadId) *threadId = id;
    return Add(std::move(thread));
}

HANDLE GetCurrentThread() { return kCurrentThread; }

DWORD SuspendThread(HANDLE handle)
{
    const std::shared_ptr<ThreadObject> thread = FindThread(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    // A thread can only suspend itself; suspending any other thread answers ERROR_NOT_SUPPORTED.
    if (thread != t_end.thread) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return static_cast<DWORD>(-1);
    }
    return thread->Suspend();
}

DWORD ResumeThread(HANDLE handle)
{
    const std::shared_ptr<ThreadObject> thread = FindThread(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    return thread->Resume();
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode)
{
    const std::shared_ptr<ThreadObject> thread = FindThread(handle);
    // A null exitCode pointer also answers ERROR_INVALID_HANDLE.
    if (!thread || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = thread->ExitCode();
    return TRUE;
}

HANDLE CreateEvent(const void*, BOOL manualReset, BOOL initialState, const char* name)
{
    if (name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Add(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

static BOOL SetEventState(HANDLE handle, bool set)
{
    const auto event = std::dynamic_pointer_cast<EventObject>(Find(handle));
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    event->Set(set);
    return TRUE;
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }

BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

BOOL SetThreadPriority(HANDLE handle, int priority)
{
    int nice = 0;
    // Windows priority levels map to Linux nice values, from 19 (lowest) to -20 (highest). Any
    // other level is rejected before the handle is even looked up.
    switch (priority) {
    case THREAD_PRIORITY_IDLE: nice = 19; break;
    case THREAD_PRIORITY_LOWEST: nice = 10; break;
    case THREAD_PRIORITY_BELOW_NORMAL: nice = 5; break;
    case THREAD_PRIORITY_NORMAL: nice = 0; break;
    case THREAD_PRIORITY_ABOVE_NORMAL: nice = -5; break;
    case THREAD_PRIORITY_HIGHEST: nice = -10; break;
    case THREAD_PRIORITY_TIME_CRITICAL: nice = -20; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    const std::shared_ptr<ThreadObject> thread = FindThread(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The requested level is stored before setpriority runs, so GetThreadPriority reports it even
    // when the system refuses the change.
    thread->m_priority = priority;
    // A refusal (no privilege to raise it) leaves the thread as it was.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(thread->Id()), nice);
    return TRUE;
}

int GetThreadPriority(HANDLE handle)
{
    const std::shared_ptr<ThreadObject> thread = FindThread(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    // This is the stored level, not a value read back from the system.
    return thread->m_priority;
}
