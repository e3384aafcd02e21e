// Posted messages: any thread posts a piece of work for a window, the thread
// that owns the window (the user-interface thread) runs the pieces in the
// order they were posted. It stands for the window messages that workers post.
// Window messages themselves, thread queues and timers: WindowMessages.h.
#pragma once

#include "Export.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>

#include "ThreadSafety.h"
#include "Types.h"

class VELMORA_EXPORT CMessageQueue {
public:
    using Message = std::function<void()>;

    CMessageQueue() = default;
    // Messages not dispatched by then are dropped unrun.
    ~CMessageQueue() = default;
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;

    // Any thread: queues message, then calls the wake handler on this thread.
    void Post(Message message) EXCLUDES(m_lock);

    // The owner thread: runs the queued messages one at a time, oldest
    // first, also those posted meanwhile, until none is left; how many ran.
    // A message may dispatch again from inside itself (a modal loop): the
    // order stays the order of posting.
    size_t DispatchPending() EXCLUDES(m_lock);
    // Waits up to timeoutMs for a message, then dispatches; false when none came.
    bool WaitAndDispatch(DWORD timeoutMs) EXCLUDES(m_lock);
    size_t GetPendingCount() const EXCLUDES(m_lock);

    // Called after each Post, on the posting thread, for a main loop to wake
    // and dispatch (empty: nothing is called). Set it before workers start.
    void SetWakeHandler(std::function<void()> handler) EXCLUDES(m_lock);

private:
    mutable Mutex m_lock;
    std::condition_variable_any m_posted;
    std::deque<Message> m_messages GUARDED_BY(m_lock);
    std::function<void()> m_wake GUARDED_BY(m_lock);
};
