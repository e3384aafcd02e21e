// A process-wide object that others install (not owned) and any thread calls:
// each call holds the object for its length, and installing another returns
// only once no call on the one it replaces is in flight (the installing
// thread's own calls aside, so that an object may replace itself from inside
// a call). The caller may then destroy the replaced one.
#pragma once

#include "Export.h"

#include <condition_variable>
#include <map>

#include "ThreadSafety.h"

class VELMORA_EXPORT CallSlot {
public:
    CallSlot() = default;
    CallSlot(const CallSlot&) = delete;
    CallSlot& operator=(const CallSlot&) = delete;

    // The installed object, or fallback when none is, held for one call;
    // null, and nothing held, when both are null. Each non-null result goes
    // back to Release on the same thread, the latest first.
    void* Hold(void* fallback = nullptr) EXCLUDES(m_lock);
    void Release(void* held) EXCLUDES(m_lock);
    // Installs object (null: none) and returns the one installed before, once
    // no other thread's call holds it.
    void* Install(void* object) EXCLUDES(m_lock);

private:
    long CallsOn(void* object) REQUIRES(m_lock);

    Mutex m_lock;
    std::condition_variable m_idle;  // an object's last call ended
    void* m_current GUARDED_BY(m_lock) = nullptr;
    std::map<void*, long> m_calls GUARDED_BY(m_lock);
};
