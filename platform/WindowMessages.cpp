#include "WindowMessages.h"

#include <map>

#include "CString.h"
#include "ThreadSafety.h"

namespace {

constexpr UINT kFirst = 0xC000;
constexpr UINT kLast = 0xFFFF;

Mutex g_lock;
std::map<CString, UINT> g_messages GUARDED_BY(g_lock);  // by upper-case name

}  // namespace

UINT RegisterWindowMessage(const char* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CString key(name);
    key.MakeUpper();
    MutexLock hold(g_lock);
    const auto it = g_messages.find(key);
    if (it != g_messages.end()) return it->second;
    const UINT next = kFirst + static_cast<UINT>(g_messages.size());
    if (next > kLast) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    g_messages.emplace(key, next);
    return next;
}
