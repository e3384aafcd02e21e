#include "Synchronization.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "Process.h"
#include "ThreadSafety.h"

namespace {

class MutexObject {
public:
    explicit MutexObject(DWORD owner) : m_owner(owner), m_count(owner ? 1 : 0) {}

    DWORD Wait(DWORD milliseconds)
    {
        const DWORD me = GetCurrentThreadId();
        std::unique_lock<std::mutex> hold(m_lock);
        const auto free = [&] { return m_count == 0 || m_owner == me; };
        if (milliseconds == INFINITE) {
            m_released.wait(hold, free);
        } else if (!m_released.wait_for(hold, std::chrono::milliseconds(milliseconds), free)) {
            return WAIT_TIMEOUT;
        }
        m_owner = me;
        ++m_count;
        return WAIT_OBJECT_0;
    }

    bool Release()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_count == 0 || m_owner != GetCurrentThreadId()) return false;
        if (--m_count == 0) {
            m_owner = 0;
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

Mutex g_handlesLock;
std::map<HANDLE, std::shared_ptr<MutexObject>> g_handles GUARDED_BY(g_handlesLock);

std::shared_ptr<MutexObject> Find(HANDLE handle)
{
    MutexLock hold(g_handlesLock);
    const auto it = g_handles.find(handle);
    if (it == g_handles.end()) return nullptr;
    return it->second;
}

}  // namespace

HANDLE CreateMutex(const void*, BOOL initialOwner, const char* name)
{
    if (name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<MutexObject>(initialOwner ? GetCurrentThreadId() : 0);
    HANDLE handle = object.get();
    MutexLock hold(g_handlesLock);
    g_handles.emplace(handle, std::move(object));
    return handle;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    const std::shared_ptr<MutexObject> object = Find(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(milliseconds);
}

BOOL ReleaseMutex(HANDLE mutex)
{
    const std::shared_ptr<MutexObject> object = Find(mutex);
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
    if (g_handles.erase(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
