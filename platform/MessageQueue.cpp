/*
 * Keeps posted work in a locked first-in-first-out deque. Post appends, then wakes both waiters
 * and the optional wake handler, while the owner thread empties the queue through DispatchPending
 * or WaitAndDispatch.
 */
#include "MessageQueue.h"

#include <chrono>
#include <utility>

void CMessageQueue::Post(Message message)
{
    // The handler is copied under the lock and called only after the lock is released, so the
    // handler may itself post.
    std::function<void()> wake;
    {
        MutexLock lock(m_lock);
        m_messages.push_back(std::move(message));
        wake = m_wake;
    }
    m_posted.notify_all();
    if (wake) wake();
}

size_t CMessageQueue::DispatchPending()
{
    size_t ran = 0;
    for (;;) {
        Message next;
        {
            MutexLock lock(m_lock);
            if (m_messages.empty()) return ran;
            next = std::move(m_messages.front());
            m_messages.pop_front();
        }
        // Runs without the lock held, so the message may post or dispatch again.
        if (next) next();
        ++ran;
    }
}

bool CMessageQueue::WaitAndDispatch(DWORD timeoutMs)
{
    {
        MutexLock lock(m_lock);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_messages.empty()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            m_posted.wait_until(m_lock, until);
        }
    }
    DispatchPending();
    return true;
}

size_t CMessageQueue::GetPendingCount() const
{
    MutexLock lock(m_lock);
    return m_messages.size();
}

void CMessageQueue::SetWakeHandler(std::function<void()> handler)
{
    MutexLock lock(m_lock);
    m_wake = std::move(handler);
}
