#include "InterruptWatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "PathMap.h"
#include "ThreadSafety.h"
#include "Types.h"
#include "Win32Error.h"

namespace {

// The paths to remove, by slot ("" for a free one). Changed only under the
// lock, which the watcher takes before it stops the other threads: it reads
// them as they stand, without allocating.
constexpr size_t kPathBytes = 4096;

struct Undo {
    std::string path;
    bool lockFile = false;
    int lockFd = -1;  // a lock file's descriptor, -1 before it is open
};

struct Undos {
    Mutex lock;
    std::vector<Undo> paths GUARDED_BY(lock);
};

Undos& TheUndos()
{
    static Undos* undos = new Undos;  // never destroyed: the watcher reads it at exit
    return *undos;
}

std::atomic<int> g_parked{0};

// The other threads wait here, in the signal handler, until the process ends.
extern "C" void Park(int)
{
    g_parked.fetch_add(1);
    for (;;) pause();
}

int ParkSignal() { return SIGRTMIN + 4; }

// Sends every other thread of the process to Park; waits up to a second for them.
void ParkOtherThreads()
{
    const int fd = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    const pid_t process = ::getpid();
    int sent = 0;
    alignas(8) char buffer[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            pid_t tid = 0;
            for (const char* c = entry->d_name; *c >= '0' && *c <= '9'; ++c) tid = tid * 10 + (*c - '0');
            if (tid > 0 && tid != self && ::syscall(SYS_tgkill, process, tid, ParkSignal()) == 0) ++sent;
        }
    }
    ::close(fd);
    for (int wait = 0; wait < 1000 && g_parked.load() < sent; ++wait) ::usleep(1000);
}

// Removes name of the folder dirFd with everything in it: system calls only.
void RemoveAt(int dirFd, const char* name, int depth)
{
    if (::unlinkat(dirFd, name, 0) == 0 || errno == ENOENT) return;
    if (depth > 32) return;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buffer[4096];
    // Listed again until nothing is left: removing while listing may skip entries.
    for (int pass = 0; pass < 8; ++pass) {
        bool any = false;
        ::lseek(fd, 0, SEEK_SET);
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += entry->d_reclen;
                if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
                any = true;
                RemoveAt(fd, entry->d_name, depth + 1);
            }
        }
        if (!any) break;
    }
    ::close(fd);
    ::unlinkat(dirFd, name, AT_REMOVEDIR);
}

void RemovePath(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (!slash || !slash[1]) return;
    char parent[kPathBytes];
    const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    std::memcpy(parent, path, length);
    parent[length] = '\0';
    const int fd = ::open(parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    RemoveAt(fd, slash + 1, 0);
    ::close(fd);
}

// The pipe that the signal handler writes the signal's number to, and the
// watcher reads.
int g_wakeRead = -1;
std::atomic<int> g_endStatus{-1};  // the run's status once its work is done
std::atomic<int> g_wakeWrite{-1};

sigset_t Interrupts()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Whatever thread the signal lands on: it only wakes the watcher.
extern "C" void OnInterrupt(int signal)
{
    const int saved = errno;
    const int fd = g_wakeWrite.load(std::memory_order_relaxed);
    const unsigned char number = static_cast<unsigned char>(signal);
    if (fd >= 0) (void)!::write(fd, &number, 1);
    errno = saved;
}

// The pipe, the handlers, and the signals blocked in this thread and so in
// every thread it starts.
void InstallHandlers()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        g_wakeRead = fds[0];
        g_wakeWrite.store(fds[1]);
    }
    const sigset_t set = Interrupts();
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    action.sa_mask = set;
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Never returns: the registry stays locked, so no thread is stopped while it
// holds the lock, and the other threads are stopped before anything goes.
void Watch() NO_THREAD_SAFETY_ANALYSIS
{
    // The one thread that takes the signals (a thread that a library started
    // before the block may take them too: its handler wakes this one).
    const sigset_t set = Interrupts();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    int signal = 0;
    for (;;) {
        unsigned char number = 0;
        const ssize_t n = ::read(g_wakeRead, &number, 1);
        if (n == 1) {
            signal = number;
            break;
        }
        if (n < 0 && errno == EINTR) continue;
        // No pipe: the signals are taken here while blocked.
        ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        while (sigwait(&set, &signal) != 0) {
        }
        break;
    }
    Undos& undos = TheUndos();
    undos.lock.lock();
    ParkOtherThreads();
    for (size_t i = undos.paths.size(); i-- > 0;) {
        const Undo& undo = undos.paths[i];
        if (undo.path.empty()) continue;
        if (!undo.lockFile) {
            RemovePath(undo.path.c_str());
            continue;
        }
        // As its last holder lets go: only when no one else holds it, and
        // the name is still this file. Not open yet (or just made): through
        // a descriptor of its own.
        const int fd = undo.lockFd >= 0 ? undo.lockFd : ::open(undo.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat held, named;
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::lstat(undo.path.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            ::unlink(undo.path.c_str());
    }
    const int done = g_endStatus.load();
    _exit(done >= 0 ? done : 128 + signal);
}

}  // namespace

void InterruptsEndWith(int status)
{
    g_endStatus.store(status & 0xFF);
}

void EndRunNow(int status)
{
    g_endStatus.store(status & 0xFF);
    const int fd = g_wakeWrite.load();
    const unsigned char number = SIGTERM;
    if (fd < 0 || ::write(fd, &number, 1) != 1) _exit(status & 0xFF);
    // The watcher stops this thread with the others and ends the process.
    for (;;) ::pause();
}

void WatchInterrupts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction park = {};
        park.sa_handler = Park;
        sigemptyset(&park.sa_mask);
        ::sigaction(ParkSignal(), &park, nullptr);
        InstallHandlers();
        std::thread(Watch).detach();
    });
}

namespace {

// The path as it is kept: absolute, without a final slash; empty when it
// cannot be kept (the last error says why).
std::string Absolute(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    if (path[0] != '/') {
        char folder[kPathBytes];
        if (!::getcwd(folder, sizeof folder)) {
            SetLastError(Win32ErrorFromErrno(errno));
            return {};
        }
        while (path.size() > 1 && path[0] == '.' && path[1] == '/') path.erase(0, 2);
        path = (std::strcmp(folder, "/") == 0 ? std::string() : std::string(folder)) + "/" + (path == "." ? "" : path);
        while (path.size() > 1 && path.back() == '/') path.pop_back();
    }
    if (path.size() >= kPathBytes) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return {};
    }
    return path;
}

// A free slot holding the absolute path; -1 when none can be had.
int RegisterLocked(Undos& undos, const std::string& path, bool lockFile) REQUIRES(undos.lock)
{
    if (path.empty()) return -1;
    try {
        size_t slot = 0;
        while (slot < undos.paths.size() && !undos.paths[slot].path.empty()) ++slot;
        if (slot == undos.paths.size()) undos.paths.emplace_back();
        undos.paths[slot].path = path;
        undos.paths[slot].lockFile = lockFile;
        undos.paths[slot].lockFd = -1;
        return static_cast<int>(slot);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

int Register(const std::string& path, bool lockFile)
{
    const std::string kept = Absolute(path);
    if (kept.empty()) return -1;
    Undos& undos = TheUndos();
    MutexLock guard(undos.lock);
    return RegisterLocked(undos, kept, lockFile);
}

}  // namespace

std::unique_ptr<InterruptUndo> InterruptUndo::Keep(const char* path)
{
    const int slot = Register(MapPath(path ? path : ""), false);
    if (slot < 0) return nullptr;
    try {
        return std::unique_ptr<InterruptUndo>(new InterruptUndo(slot));
    } catch (const std::bad_alloc&) {
        InterruptUndo undo(slot);  // released again
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

std::unique_ptr<InterruptUndo> InterruptUndo::KeepLockFile(const std::string& lockFile)
{
    const int slot = Register(lockFile, true);
    if (slot < 0) return nullptr;
    try {
        return std::unique_ptr<InterruptUndo>(new InterruptUndo(slot));
    } catch (const std::bad_alloc&) {
        InterruptUndo undo(slot);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

std::unique_ptr<InterruptUndo> InterruptUndo::Made(const std::function<std::string()>& make)
{
    // The working folder is looked up before the registry is taken.
    std::string folder = Absolute(".");
    std::unique_ptr<InterruptUndo> undo;
    std::string made;
    {
        Undos& undos = TheUndos();
        MutexLock guard(undos.lock);
        made = MapPath(make().c_str());
        if (made.empty()) return nullptr;
        std::string path = made;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (path[0] != '/') path = folder.empty() ? std::string() : (folder == "/" ? "" : folder) + "/" + path;
        if (path.size() >= kPathBytes) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            path.clear();
        }
        const int slot = path.empty() ? -1 : RegisterLocked(undos, path, false);
        if (slot >= 0) {
            try {
                undo.reset(new InterruptUndo(slot));
            } catch (const std::bad_alloc&) {
                undos.paths[static_cast<size_t>(slot)] = Undo();
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            }
        }
    }
    if (undo) return undo;
    // Not kept: what make made is taken back.
    const DWORD why = ::GetLastError();
    ::unlink(made.c_str());
    SetLastError(why);
    return nullptr;
}

void InterruptUndo::Hold(int fd)
{
    if (m_slot < 0) return;
    Undos& undos = TheUndos();
    MutexLock guard(undos.lock);
    undos.paths[static_cast<size_t>(m_slot)].lockFd = fd;
}

InterruptUndo::~InterruptUndo() { Release(); }

void InterruptUndo::Release()
{
    if (m_slot < 0) return;
    Undos& undos = TheUndos();
    MutexLock guard(undos.lock);
    undos.paths[static_cast<size_t>(m_slot)] = Undo();
    while (!undos.paths.empty() && undos.paths.back().path.empty()) undos.paths.pop_back();
    m_slot = -1;
}
