#include "ShareLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <unordered_map>

#include "ThreadSafety.h"

// Four regions stand for "reads", "writes", "denies reading" and "denies
// writing"; an open locks one slot in each region that describes it, then
// looks for locks of other opens in the regions it conflicts with.
namespace {

constexpr off_t kShareBase = off_t(1) << 62;
constexpr off_t kRegionStride = off_t(1) << 33;
constexpr off_t kSlots = off_t(1) << 32;
enum Region { kReads = 0, kWrites = 1, kDeniesRead = 2, kDeniesWrite = 3 };

// 0 locked/no conflict, 1 conflict, -1 locking unsupported or failed.
int LockRegion(int fd, short type, Region r, off_t slot)
{
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_start = kShareBase + r * kRegionStride + slot;
    f.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &f) == 0) return 0;
    return (errno == EAGAIN || errno == EACCES) ? 1 : -1;
}

// 1 when another open holds a lock in regions first to last (the gaps
// between regions hold none), -1 when it cannot be told.
int OthersInRegions(int fd, int first, int last)
{
    struct flock f {};
    f.l_type = F_WRLCK;
    f.l_whence = SEEK_SET;
    f.l_start = kShareBase + first * kRegionStride;
    f.l_len = (last - first) * kRegionStride + kSlots;
    if (::fcntl(fd, F_OFD_GETLK, &f) != 0) return -1;
    return f.l_type == F_UNLCK ? 0 : 1;
}

// 1 when another open holds a lock in region r (or in all four when r < 0).
int OthersIn(int fd, int r) { return r < 0 ? OthersInRegions(fd, 0, 3) : OthersInRegions(fd, r, r); }

void UnlockAll(int fd)
{
    struct flock f {};
    f.l_type = F_UNLCK;
    f.l_whence = SEEK_SET;
    f.l_start = kShareBase;
    f.l_len = 4 * kRegionStride;
    ::fcntl(fd, F_OFD_SETLK, &f);
}

// Counts the forks of this process, in the child: a thread's generator is
// seeded again after one, so a child leaves its parent's sequence.
std::atomic<unsigned> g_forks{0};
const bool g_forkHandler = [] {
    return ::pthread_atfork(nullptr, nullptr, [] { g_forks.fetch_add(1, std::memory_order_relaxed); }) == 0;
}();

off_t RandomSlot()
{
    thread_local std::mt19937_64 gen{std::random_device{}()};
    thread_local unsigned seededAt = g_forks.load(std::memory_order_relaxed);
    const unsigned forks = g_forks.load(std::memory_order_relaxed);
    if (forks != seededAt || !g_forkHandler) {
        // The process id keeps a forked child off its parent's sequence.
        gen.seed(std::random_device{}() ^ static_cast<unsigned long long>(::getpid()) * 0x9E3779B97F4A7C15ull);
        seededAt = forks;
    }
    return static_cast<off_t>(gen() % static_cast<unsigned long long>(kSlots));
}

// The files this process holds share-mode locks on, by device and inode, with
// the number of opens that hold them: a walk that deletes asks here first,
// so that a file nobody of ours holds costs no lock calls.
struct FileId {
    unsigned long long device, inode;
    bool operator==(const FileId&) const = default;
};
struct FileIdHash {
    size_t operator()(const FileId& id) const { return std::hash<unsigned long long>()(id.inode * 31 + id.device); }
};
Mutex g_heldLock;
std::unordered_map<FileId, int, FileIdHash> g_held GUARDED_BY(g_heldLock);

bool IdOf(int fd, FileId& id)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

// Notes the file of fd (known: its id, else asked of the system).
void NoteHeld(int fd, const FileId* known)
{
    FileId id;
    if (known) id = *known;
    else if (!IdOf(fd, id)) return;
    MutexLock lock(g_heldLock);
    ++g_held[id];
}

void Forget(const FileId& id)
{
    MutexLock lock(g_heldLock);
    const auto it = g_held.find(id);
    if (it != g_held.end() && --it->second <= 0) g_held.erase(it);
}

DWORD Lock(int fd, int accessMode, const FileId* known, bool reads, bool writes, bool denyRead, bool denyWrite);

}  // namespace

void ReleaseShareModes(int fd)
{
    FileId id;
    if (IdOf(fd, id)) Forget(id);
}

void ReleaseShareModes(const ShareFileId& file) { Forget(FileId{file.device, file.inode}); }

bool IsShareHeldHere(unsigned long long device, unsigned long long inode)
{
    MutexLock lock(g_heldLock);
    return g_held.count(FileId{device, inode}) != 0;
}

DWORD LockShareModes(int fd, bool reads, bool writes, bool denyRead, bool denyWrite)
{
    return LockShareModes(fd, ::fcntl(fd, F_GETFL) & O_ACCMODE, reads, writes, denyRead, denyWrite);
}

DWORD LockShareModes(int fd, int accessMode, bool reads, bool writes, bool denyRead, bool denyWrite)
{
    return Lock(fd, accessMode, nullptr, reads, writes, denyRead, denyWrite);
}

DWORD LockShareModes(int fd, int accessMode, const ShareFileId& file, bool reads, bool writes, bool denyRead,
                     bool denyWrite)
{
    const FileId id{file.device, file.inode};
    return Lock(fd, accessMode, &id, reads, writes, denyRead, denyWrite);
}

namespace {

DWORD Lock(int fd, int accessMode, const FileId* known, bool reads, bool writes, bool denyRead, bool denyWrite)
{
    // A lock's kind must match the descriptor's access; each open has a slot of its own.
    const short type = (accessMode & O_ACCMODE) == O_WRONLY ? F_WRLCK : F_RDLCK;

    const bool wanted[4] = {reads, writes, denyRead, denyWrite};
    bool locked = false;
    for (int attempt = 0; attempt < 32 && !locked; ++attempt) {
        const off_t slot = RandomSlot();
        locked = true;
        for (int r = 0; r < 4 && locked; ++r) {
            if (!wanted[r]) continue;
            const int got = LockRegion(fd, type, static_cast<Region>(r), slot);
            if (got < 0) {  // no locks here: nothing to enforce
                UnlockAll(fd);
                NoteHeld(fd, known);
                return ERROR_SUCCESS;
            }
            if (got > 0) { UnlockAll(fd); locked = false; }
        }
    }
    if (!locked) return ERROR_SHARING_VIOLATION;

    // Two opens racing here may both see the other and both fail; never both
    // succeed. The regions to look at, neighbours looked at in one call.
    const bool look[4] = {denyRead, denyWrite, reads, writes};  // kReads .. kDeniesWrite
    bool conflict = false;
    for (int r = 0; r < 4 && !conflict; ++r) {
        if (!look[r]) continue;
        int last = r;
        while (last + 1 < 4 && look[last + 1]) ++last;
        conflict = OthersInRegions(fd, r, last) == 1;
        r = last;
    }
    if (!conflict) {
        NoteHeld(fd, known);
        return ERROR_SUCCESS;
    }
    UnlockAll(fd);
    return ERROR_SHARING_VIOLATION;
}

}  // namespace

int IsFileHeldOpen(const std::string& linuxPath)
{
    int fd = ::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == EACCES) fd = ::open(linuxPath.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Not there, or not ours to open: nothing of this process holds it.
        if (errno == ENOENT || errno == EACCES || errno == EPERM) return 0;
        return -1;
    }
    const bool held = IsHeldByOthers(fd);
    ::close(fd);
    return held ? 1 : 0;
}

bool IsHeldByOthers(int fd) { return OthersIn(fd, -1) == 1; }
