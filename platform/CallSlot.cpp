#include "CallSlot.h"

#include <algorithm>

namespace {

// The objects this thread holds (innermost last), so that an object may be
// replaced from inside one of its own calls. Plain data, so that it serves
// static destructors at exit too; holds nested deeper are not noted.
struct OwnCalls {
    static constexpr int kMost = 32;
    struct Held {
        const CallSlot* slot;
        void* object;
    };
    Held held[kMost];
    int count;
};
thread_local OwnCalls t_calls;

}  // namespace

void* CallSlot::Hold(void* fallback)
{
    void* held;
    {
        MutexLock lock(m_lock);
        held = m_current ? m_current : fallback;
        if (!held) return nullptr;
        ++m_calls[held];
    }
    if (t_calls.count < OwnCalls::kMost) t_calls.held[t_calls.count] = {this, held};
    ++t_calls.count;
    return held;
}

void CallSlot::Release(void* held)
{
    if (!held) return;
    --t_calls.count;
    MutexLock lock(m_lock);
    const auto it = m_calls.find(held);
    if (it == m_calls.end() || --it->second > 0) return;
    m_calls.erase(it);
    m_idle.notify_all();
}

void* CallSlot::Install(void* object)
{
    const int noted = std::min(t_calls.count, OwnCalls::kMost);
    MutexLock lock(m_lock);
    void* old = m_current;
    m_current = object;
    if (!old || old == object) return old;
    const long own = std::count_if(t_calls.held, t_calls.held + noted,
                                   [&](const OwnCalls::Held& h) { return h.slot == this && h.object == old; });
    while (CallsOn(old) > own) m_lock.Wait(m_idle);
    return old;
}

long CallSlot::CallsOn(void* object)
{
    const auto it = m_calls.find(object);
    return it == m_calls.end() ? 0 : it->second;
}
