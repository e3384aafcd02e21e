#include "CNotifier.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <map>

#include "ThreadSafety.h"

namespace {

// The notifiers this thread is calling (innermost last), so that a notifier
// may be replaced from inside one of its own calls. Plain data, so that it
// serves static destructors at exit too; calls nested deeper are not noted.
struct OwnCalls {
    static constexpr int kMost = 32;
    CNotifier* held[kMost];
    int count;
};
thread_local OwnCalls t_calls;

// The installed notifier and the calls in flight on each notifier.
class NotifierSlot {
public:
    // The notifier for one more call.
    CNotifier& Hold() EXCLUDES(m_lock)
    {
        MutexLock lock(m_lock);
        CNotifier& held = m_current ? *m_current : m_default;
        ++m_calls[&held];
        return held;
    }

    void Release(CNotifier& held) EXCLUDES(m_lock)
    {
        MutexLock lock(m_lock);
        const auto it = m_calls.find(&held);
        if (it == m_calls.end() || --it->second > 0) return;
        m_calls.erase(it);
        m_idle.notify_all();
    }

    // Installs notifier, then waits until the one it replaces has no call
    // in flight but the ownCalls of the calling thread.
    void Install(CNotifier* notifier, const OwnCalls& ownCalls) EXCLUDES(m_lock)
    {
        MutexLock lock(m_lock);
        CNotifier* old = m_current;
        m_current = notifier;
        if (!old || old == notifier) return;
        const int noted = std::min(ownCalls.count, OwnCalls::kMost);
        const long own = std::count(ownCalls.held, ownCalls.held + noted, old);
        while (CallsOn(old) > own) m_lock.Wait(m_idle);
    }

private:
    long CallsOn(CNotifier* notifier) REQUIRES(m_lock)
    {
        const auto it = m_calls.find(notifier);
        return it == m_calls.end() ? 0 : it->second;
    }

    Mutex m_lock;
    std::condition_variable m_idle;  // a notifier's last call ended
    CNotifier m_default;
    CNotifier* m_current GUARDED_BY(m_lock) = nullptr;
    std::map<CNotifier*, long> m_calls GUARDED_BY(m_lock);
};

// Never destroyed: calls may come from other static objects' destructors.
NotifierSlot& Slot()
{
    static NotifierSlot* slot = new NotifierSlot;
    return *slot;
}

}  // namespace

int CNotifier::DefaultAnswer(UINT type)
{
    static const int buttons[6][3] = {
        {IDOK, IDOK, IDOK},
        {IDOK, IDCANCEL, IDCANCEL},
        {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, IDNO},
        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind > 5) kind = 0;
    UINT def = (type >> 8) & 0xF;
    if (def > 2) def = 0;
    return buttons[kind][def];
}

int CNotifier::MessageBox(const char* text, const char* caption, UINT type)
{
    std::fprintf(stderr, "[message] %s%s%s\n", caption && *caption ? caption : "", caption && *caption ? ": " : "",
                 text ? text : "");
    return DefaultAnswer(type);
}

bool CNotifier::FileDialog(CFileDialogRequest&) { return false; }

bool CNotifier::OpenDocument(const char* path)
{
    std::fprintf(stderr, "[open] %s\n", path ? path : "");
    return false;
}

CNotifierCall::~CNotifierCall()
{
    --t_calls.count;
    Slot().Release(m_notifier);
}

CNotifierCall GetNotifier()
{
    CNotifier& held = Slot().Hold();
    if (t_calls.count < OwnCalls::kMost) t_calls.held[t_calls.count] = &held;
    ++t_calls.count;
    return CNotifierCall(held);
}

void SetNotifier(CNotifier* notifier) { Slot().Install(notifier, t_calls); }

int AfxMessageBox(const char* text, UINT type) { return GetNotifier().MessageBox(text, "", type); }
