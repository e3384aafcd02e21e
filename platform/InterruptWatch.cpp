#include "InterruptWatch.h"

#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "ThreadSafety.h"

namespace {

struct Undos {
    Mutex lock;
    unsigned long next GUARDED_BY(lock) = 1;
    std::vector<std::pair<unsigned long, std::function<void()>>> actions GUARDED_BY(lock);
};

Undos& TheUndos()
{
    static Undos* undos = new Undos;  // never destroyed: the watcher may use it at exit
    return *undos;
}

void Remove(unsigned long id)
{
    Undos& undos = TheUndos();
    MutexLock guard(undos.lock);
    for (auto it = undos.actions.begin(); it != undos.actions.end(); ++it) {
        if (it->first == id) {
            undos.actions.erase(it);
            return;
        }
    }
}

sigset_t Watched()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Never returns; holds the lock to the end, so nothing is registered or
// released meanwhile.
void Watch(sigset_t set) NO_THREAD_SAFETY_ANALYSIS
{
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    Undos& undos = TheUndos();
    undos.lock.lock();
    // Twice: what the program's thread made during the first pass goes too.
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = undos.actions.rbegin(); it != undos.actions.rend(); ++it) it->second();
    _exit(128 + signal);
}

}  // namespace

void WatchInterrupts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const sigset_t set = Watched();
        // Blocked here, and so in every thread started later; the watcher takes them.
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread(Watch, set).detach();
    });
}

InterruptUndo::InterruptUndo(std::function<void()> undo)
{
    Undos& undos = TheUndos();
    MutexLock guard(undos.lock);
    m_id = undos.next++;
    undos.actions.emplace_back(m_id, std::move(undo));
}

InterruptUndo::~InterruptUndo() { Release(); }

void InterruptUndo::Release()
{
    if (m_id) Remove(m_id);
    m_id = 0;
}
