#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "FileFaults.h"
#include "NoFollowScope.h"
#include "PathLook.h"
#include "PathMap.h"
#include "ShareLock.h"
#include "Win32Error.h"

namespace {

std::atomic<bool> g_forceNamed{false};
// The sink that takes the flushes of this thread's commits.
thread_local AtomicFile::FlushSink* t_flushSink = nullptr;

// The largest file whose new content a readable save holds in memory first.
constexpr ULONGLONG kInMemoryLimit = 16ull << 20;

// The folder's file system has no unnamed files (ERROR_NOT_SUPPORTED).
constexpr DWORD kNoUnnamedFiles = 50;

// A saver holds this byte of its new content locked until the save ends, so
// that another saver tells a temporary name in use from one a dead save left.
// It lies below the share-mode regions.
constexpr off_t kSaveSlot = (off_t(1) << 62) - 1;

// How long a save waits for another save of the same new target to end.
constexpr auto kBusyWait = std::chrono::seconds(2);

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The hidden name beside name that holds its new content while it is committed.
std::string TempLeafOf(std::string name)
{
    // Long names are cut and told apart by a hash, within NAME_MAX.
    if (name.size() > 200) {
        std::uint64_t h = 14695981039346656037ull;
        for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
        char tag[20];
        std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(h));
        name = name.substr(0, 200) + "." + tag;
    }
    return "." + name + ".velmora-save";
}

bool LockSlot(int fd, short type)
{
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_start = kSaveSlot;
    f.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &f) == 0;
}

// The folder, open for syncing where it can be read, else only for reaching its entries.
int OpenFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

enum class Stale { gone, busy, failed };

// Removes what a dead save left under the name temp of the folder dirFd;
// busy while a live save holds it.
Stale RemoveStale(int dirFd, const std::string& temp)
{
    struct stat named;
    if (::fstatat(dirFd, temp.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? Stale::gone : Stale::failed;
    if (S_ISDIR(named.st_mode)) {
        errno = EEXIST;
        return Stale::failed;
    }
    if (!S_ISREG(named.st_mode))
        return ::unlinkat(dirFd, temp.c_str(), 0) == 0 || errno == ENOENT ? Stale::gone : Stale::failed;
    const int fd = ::openat(dirFd, temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Stale::gone : Stale::failed;
    Stale result = Stale::gone;
    struct stat held;
    // Where the file system has no locks, no live save can be told apart.
    if (!LockSlot(fd, F_RDLCK) && (errno == EAGAIN || errno == EACCES)) {
        result = Stale::busy;
    } else if (::fstat(fd, &held) == 0 && ::fstatat(dirFd, temp.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               SameFile(held, named)) {
        if (::unlinkat(dirFd, temp.c_str(), 0) != 0 && errno != ENOENT) result = Stale::failed;
    }
    ::close(fd);
    return result;
}

// Runs attempt until it is done, clearing a stale temp name when it reports
// EEXIST and waiting while a live save holds it. 0, or -1 with errno.
template <class Attempt>
int WithTempName(int dirFd, const std::string& temp, Attempt attempt)
{
    const auto until = std::chrono::steady_clock::now() + kBusyWait;
    for (;;) {
        if (attempt() == 0) return 0;
        if (errno != EEXIST) return -1;
        const Stale stale = RemoveStale(dirFd, temp);
        if (stale == Stale::failed) return -1;
        if (std::chrono::steady_clock::now() > until) {
            errno = EBUSY;
            return -1;
        }
        if (stale == Stale::busy) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Gives the unnamed file of fd the name name in the folder dirFd.
int LinkDescriptor(int fd, int dirFd, const std::string& name)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return -1;
    return ::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH);
}

bool ProcAvailable()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

DWORD FlushError(int err) { return err == EIO ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(err); }

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::UseNamedTemporary(bool on) { g_forceNamed.store(on); }

std::string AtomicFile::TempNameOf(const std::string& target)
{
    const std::string folder = FolderOf(target);
    return (folder == "/" ? "/" : folder + "/") + TempLeafOf(NameOf(target));
}

std::string AtomicFile::FollowLinks(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out(real);
    std::free(real);
    return out;
}

DWORD AtomicFile::SyncFileSystem(int folderFd)
{
    return ::syncfs(folderFd) == 0 ? ERROR_SUCCESS : FlushError(errno);
}

AtomicFile::FlushSink* AtomicFile::SetThreadFlushSink(FlushSink* sink)
{
    FlushSink* previous = t_flushSink;
    t_flushSink = sink;
    return previous;
}

void AtomicFile::Discard()
{
    if (m_tempLinked) ::unlinkat(m_folderFd, m_tempName.c_str(), 0);
    m_tempLinked = false;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (m_targetFd >= 0) {
        ReleaseShareModes(m_targetFd);  // held whenever it is open
        ::close(m_targetFd);
    }
    m_targetFd = -1;
    if (m_folderFd >= 0) ::close(m_folderFd);
    m_folderFd = -1;
    m_named = false;
    m_byPath = false;
    m_inMemory = false;
    m_target.clear();
    m_name.clear();
    m_tempName.clear();
}

std::string AtomicFile::ErrorPath(bool temp) const
{
    if (!m_byPath) return std::string();
    return temp ? TempNameOf(m_target) : m_target;
}

DWORD AtomicFile::CreateUnnamed(int access)
{
    m_fd = ::openat(m_folderFd, ".", O_TMPFILE | access | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        const int err = errno;
        // File systems without unnamed files.
        if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL) return kNoUnnamedFiles;
        return err == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(err, ErrorPath(false));
    }
    // No other save can see a file without a name: its slot is locked only
    // once it takes the temporary name (Publish).
    return ERROR_SUCCESS;
}

DWORD AtomicFile::CreateNamed(int access)
{
    const int got = WithTempName(m_folderFd, m_tempName, [&]() {
        const int fd = ::openat(m_folderFd, m_tempName.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return -1;
        // Ours only once locked under that name: a save that took it for a
        // dead one's in between has removed it.
        struct stat held, named;
        if (LockSlot(fd, F_WRLCK) && ::fstat(fd, &held) == 0 &&
            ::fstatat(m_folderFd, m_tempName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named)) {
            m_fd = fd;
            return 0;
        }
        ::close(fd);
        errno = EEXIST;
        return -1;
    });
    if (got != 0)
        return errno == ENOENT ? ERROR_PATH_NOT_FOUND
               : errno == EBUSY ? ERROR_SHARING_VIOLATION
                                : Win32ErrorFromErrno(errno, ErrorPath(true));
    m_named = true;
    m_tempLinked = true;
    return ERROR_SUCCESS;
}

DWORD AtomicFile::Begin(const std::string& target, bool create, bool readable)
{
    return BeginPath(target, create, readable, nullptr);
}

DWORD AtomicFile::Begin(const std::string& target, bool create, bool readable, const PathLook& look)
{
    return BeginPath(target, create, readable, &look);
}

DWORD AtomicFile::BeginPath(const std::string& target, bool create, bool readable, const PathLook* look)
{
    Discard();
    m_byPath = true;
    // One look at a target that is no link (or not there); a link is followed.
    struct stat st;
    bool exists;
    if (look && look->state == PathLook::found) {
        st = look->st;
        exists = true;
    } else if (look && look->state == PathLook::missing) {
        exists = false;
        errno = ENOENT;
    } else {
        exists = ::lstat(target.c_str(), &st) == 0;
    }
    if (exists && S_ISLNK(st.st_mode) && NoFollowScope::Active()) {
        Discard();
        return Win32ErrorWithErrno(ERROR_ACCESS_DENIED, ELOOP);
    }
    if (exists && S_ISLNK(st.st_mode)) {
        m_target = FollowLinks(target);
        exists = ::stat(m_target.c_str(), &st) == 0;
    } else {
        m_target = target;
    }
    if (!exists && (errno != ENOENT || !create)) {
        const DWORD code = Win32ErrorFromErrno(errno, ErrorPath(false));
        Discard();
        return code;
    }
    m_folderFd = OpenFolder(FolderOf(m_target));
    if (m_folderFd < 0) {
        const DWORD code = errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno, ErrorPath(false));
        Discard();
        return code;
    }
    m_name = NameOf(m_target);
    Existing existing;
    existing.present = existing.file = exists;
    if (exists) {
        existing.mode = st.st_mode;
        existing.uid = st.st_uid;
        existing.gid = st.st_gid;
        existing.size = static_cast<ULONGLONG>(st.st_size);
    }
    return Start(existing, readable);
}

DWORD AtomicFile::Begin(int folderFd, const std::string& name, bool create, bool readable)
{
    Discard();
    m_target = m_name = name;
    auto fail = [&](DWORD code) {
        Discard();
        return code;
    };
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return fail(ERROR_INVALID_NAME);
    m_folderFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (m_folderFd < 0) return fail(ERROR_INVALID_HANDLE);
    struct stat st;
    Existing existing;
    existing.present = ::fstatat(m_folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!existing.present && (errno != ENOENT || !create)) return fail(Win32ErrorFromErrno(errno, ErrorPath(false)));
    if (existing.present) {
        existing.file = S_ISREG(st.st_mode);
        existing.mode = st.st_mode;
        existing.uid = st.st_uid;
        existing.gid = st.st_gid;
        existing.size = static_cast<ULONGLONG>(st.st_size);
    }
    return Start(existing, readable);
}

DWORD AtomicFile::Start(const Existing& existing, bool readable)
{
    auto fail = [&](DWORD code) {
        Discard();
        return code;
    };
    m_tempName = TempLeafOf(m_name);
    if (existing.present && S_ISDIR(existing.mode)) return fail(Win32ErrorWithErrno(ERROR_ACCESS_DENIED, EISDIR));
    if (existing.file) {
        if ((existing.mode & 0222) == 0) return fail(ERROR_ACCESS_DENIED);
        // In a folder held open, a link put in the file's place is not followed.
        // Nor, within a NoFollowScope, one put in its place since it was looked at.
        const int flags = O_CLOEXEC | O_NONBLOCK | (m_byPath && !NoFollowScope::Active() ? 0 : O_NOFOLLOW);
        m_targetFd = ::openat(m_folderFd, m_name.c_str(), O_RDONLY | flags);
        if (m_targetFd < 0 && errno == EACCES) m_targetFd = ::openat(m_folderFd, m_name.c_str(), O_WRONLY | flags);
        if (m_targetFd < 0) return fail(Win32ErrorFromErrno(errno, ErrorPath(false)));
        const DWORD shared = LockShareModes(m_targetFd, false, true, true, true);
        if (shared != ERROR_SUCCESS) {
            // Not held: Discard must not give up another open's locks.
            ::close(m_targetFd);
            m_targetFd = -1;
            return fail(shared);
        }
    }

    m_existing = existing;
    m_readable = readable;
    // A save that may find it changes nothing starts in memory (see m_inMemory).
    if (readable && existing.file && existing.size <= kInMemoryLimit) {
        m_fd = ::memfd_create("velmora-save", MFD_CLOEXEC);
        if (m_fd >= 0) {
            m_inMemory = true;
            return ERROR_SUCCESS;
        }
    }
    const DWORD made = Materialize();
    if (made != ERROR_SUCCESS) return fail(made);
    return ERROR_SUCCESS;
}

DWORD AtomicFile::Materialize()
{
    const int memory = m_inMemory ? m_fd : -1;
    if (m_inMemory) m_fd = -1;
    m_inMemory = false;
    auto fail = [&](DWORD code) {
        if (memory >= 0) ::close(memory);
        return code;
    };
    const int access = m_readable ? O_RDWR : O_WRONLY;
    DWORD created = kNoUnnamedFiles;
    if (!g_forceNamed.load() && ProcAvailable()) created = CreateUnnamed(access);
    if (created == kNoUnnamedFiles) created = CreateNamed(access);
    if (created != ERROR_SUCCESS) return fail(created);
    if (m_existing.file) {
        if (::fchmod(m_fd, m_existing.mode & 07777) != 0) return fail(Win32ErrorFromErrno(errno));
        if (m_existing.uid != ::geteuid() || m_existing.gid != ::getegid())
            (void)::fchown(m_fd, m_existing.uid, m_existing.gid);
    }
    if (memory < 0) return ERROR_SUCCESS;
    // The bytes held in memory, and the position reached in them.
    const off_t position = ::lseek(memory, 0, SEEK_CUR);
    struct stat st;
    if (position < 0 || ::fstat(memory, &st) != 0) return fail(Win32ErrorFromErrno(errno));
    off_t at = 0;
    while (at < st.st_size) {
        const ssize_t n = ::sendfile(m_fd, memory, &at, static_cast<size_t>(st.st_size - at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 && errno != EIO ? Win32ErrorFromErrno(errno) : ERROR_WRITE_FAULT);
    }
    if (::lseek(m_fd, position, SEEK_SET) < 0) return fail(Win32ErrorFromErrno(errno));
    ::close(memory);
    return ERROR_SUCCESS;
}

DWORD AtomicFile::PrepareCommit()
{
    if (m_fd < 0) return ERROR_INVALID_HANDLE;
    if (!m_inMemory) return ERROR_SUCCESS;
    const DWORD made = Materialize();
    if (made != ERROR_SUCCESS) Discard();
    return made;
}

DWORD AtomicFile::Write(const void* data, size_t size)
{
    if (m_fd < 0) return ERROR_INVALID_HANDLE;
    const char* p = static_cast<const char*>(data);
    const size_t granted = static_cast<size_t>(FileFaults::Allow(size));
    size_t done = 0;
    while (done < granted) {
        const ssize_t n = ::write(m_fd, p + done, granted - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EIO ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(errno);
        }
        done += static_cast<size_t>(n);
    }
    if (granted == size) return ERROR_SUCCESS;
    FileFaults::Refused();
    return ERROR_DISK_FULL;
}

DWORD AtomicFile::Publish(bool failIfExists)
{
    const char* name = m_name.c_str();
    const char* temp = m_tempName.c_str();
    if (!m_named) {
        // A new target gets its name in one step; what a dead save left
        // under the temporary name goes too.
        if (LinkDescriptor(m_fd, m_folderFd, m_name) == 0) {
            // A folder this thread made holds no dead save's leftovers.
            if (!m_byPath || !FreshFolderScope::Holds(FolderOf(m_target))) (void)RemoveStale(m_folderFd, m_tempName);
            return ERROR_SUCCESS;
        }
        if (errno != EEXIST) return Win32ErrorFromErrno(errno, ErrorPath(false));
        if (failIfExists) return ERROR_FILE_EXISTS;
        LockSlot(m_fd, F_WRLCK);
        if (WithTempName(m_folderFd, m_tempName, [&]() { return LinkDescriptor(m_fd, m_folderFd, m_tempName); }) != 0)
            return errno == EBUSY ? ERROR_SHARING_VIOLATION : Win32ErrorFromErrno(errno, ErrorPath(true));
        m_tempLinked = true;
    } else if (failIfExists) {
        // A hard link never replaces; the temporary name then goes.
        if (::linkat(m_folderFd, temp, m_folderFd, name, 0) == 0) {
            ::unlinkat(m_folderFd, temp, 0);
            m_tempLinked = false;
            return ERROR_SUCCESS;
        }
        if (errno == EEXIST) return ERROR_FILE_EXISTS;
        // No hard links here: a rename that does not replace.
        if (::renameat2(m_folderFd, temp, m_folderFd, name, RENAME_NOREPLACE) == 0) {
            m_tempLinked = false;
            return ERROR_SUCCESS;
        }
        return errno == EEXIST ? ERROR_FILE_EXISTS : Win32ErrorFromErrno(errno, ErrorPath(false));
    }
    if (::renameat(m_folderFd, temp, m_folderFd, name) != 0) return Win32ErrorFromErrno(errno, ErrorPath(false));
    m_tempLinked = false;
    return ERROR_SUCCESS;
}

namespace {

// Reads size bytes at offset at; false on an error or a short file.
bool ReadAt(int fd, char* buffer, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, buffer, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

}  // namespace

DWORD AtomicFile::KeepTarget()
{
    if (m_fd < 0) return ERROR_INVALID_HANDLE;
    const DWORD result = FileFaults::AllowCommit() ? ERROR_SUCCESS : ERROR_DISK_FULL;
    Discard();
    return result;
}

bool AtomicFile::SameAsTarget() const
{
    if (m_fd < 0 || m_targetFd < 0) return false;
    struct stat mine, theirs;
    if (::fstat(m_fd, &mine) != 0 || ::fstat(m_targetFd, &theirs) != 0 || mine.st_size != theirs.st_size)
        return false;
    constexpr size_t kBlock = 64 * 1024;
    const size_t size = static_cast<size_t>(mine.st_size);
    const std::unique_ptr<char[]> a(new char[std::min(size, kBlock) + 1]), b(new char[std::min(size, kBlock) + 1]);
    for (size_t at = 0; at < size;) {
        const size_t n = std::min(kBlock, size - at);
        if (!ReadAt(m_fd, a.get(), n, static_cast<off_t>(at)) || !ReadAt(m_targetFd, b.get(), n, static_cast<off_t>(at)) ||
            std::memcmp(a.get(), b.get(), n) != 0)
            return false;
        at += n;
    }
    return true;
}

DWORD AtomicFile::Commit(bool failIfExists, Flush flush)
{
    if (m_fd < 0) return ERROR_INVALID_HANDLE;
    if (!FileFaults::AllowCommit()) {
        Discard();
        return ERROR_DISK_FULL;
    }
    if (const DWORD made = PrepareCommit(); made != ERROR_SUCCESS) return made;
    if (flush == Flush::now && t_flushSink &&
        t_flushSink->TakeFlushOf(m_byPath ? FolderOf(m_target) : std::string(), m_folderFd))
        flush = Flush::byCaller;
    if (flush == Flush::now && ::fsync(m_fd) != 0) {
        const DWORD code = FlushError(errno);
        Discard();
        return code;
    }
    const DWORD published = Publish(failIfExists);
    if (published != ERROR_SUCCESS) {
        Discard();
        return published;
    }
    // The content is in place (and on disk, with its name, unless the caller
    // flushes). A failed flush of the folder leaves the new content in place
    // and is told all the same: its name may not be on disk.
    if (flush == Flush::now && ::fsync(m_folderFd) != 0) {
        const DWORD code = FlushError(errno);
        Discard();
        return code;
    }
    Discard();
    return ERROR_SUCCESS;
}
