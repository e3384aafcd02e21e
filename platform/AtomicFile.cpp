#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "FileFaults.h"
#include "ShareLock.h"
#include "Win32Error.h"

namespace {

std::atomic<bool> g_forceNamed{false};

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

// The file a symbolic link leads to, so that the link stays a link.
std::string FollowLinks(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out(real);
    std::free(real);
    return out;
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

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

enum class Stale { gone, busy, failed };

// Removes what a dead save left under temp; busy while a live save holds it.
Stale RemoveStale(const std::string& temp)
{
    struct stat named;
    if (::lstat(temp.c_str(), &named) != 0) return errno == ENOENT ? Stale::gone : Stale::failed;
    if (S_ISDIR(named.st_mode)) {
        errno = EEXIST;
        return Stale::failed;
    }
    if (!S_ISREG(named.st_mode)) return ::unlink(temp.c_str()) == 0 || errno == ENOENT ? Stale::gone : Stale::failed;
    const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Stale::gone : Stale::failed;
    Stale result = Stale::gone;
    struct stat held;
    // Where the file system has no locks, no live save can be told apart.
    if (!LockSlot(fd, F_RDLCK) && (errno == EAGAIN || errno == EACCES)) {
        result = Stale::busy;
    } else if (::fstat(fd, &held) == 0 && ::lstat(temp.c_str(), &named) == 0 && SameFile(held, named)) {
        if (::unlink(temp.c_str()) != 0 && errno != ENOENT) result = Stale::failed;
    }
    ::close(fd);
    return result;
}

// Runs attempt until it is done, clearing a stale temp name when it reports
// EEXIST and waiting while a live save holds it. 0, or -1 with errno.
template <class Attempt>
int WithTempName(const std::string& temp, Attempt attempt)
{
    const auto until = std::chrono::steady_clock::now() + kBusyWait;
    for (;;) {
        if (attempt() == 0) return 0;
        if (errno != EEXIST) return -1;
        const Stale stale = RemoveStale(temp);
        if (stale == Stale::failed) return -1;
        if (std::chrono::steady_clock::now() > until) {
            errno = EBUSY;
            return -1;
        }
        if (stale == Stale::busy) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Gives the unnamed file of fd the name path.
int LinkDescriptor(int fd, const std::string& path)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return -1;
    return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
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
    std::string name = NameOf(target);
    // Long names are cut and told apart by a hash, within NAME_MAX.
    if (name.size() > 200) {
        std::uint64_t h = 14695981039346656037ull;
        for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
        char tag[20];
        std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(h));
        name = name.substr(0, 200) + "." + tag;
    }
    const std::string folder = FolderOf(target);
    return (folder == "/" ? "/" : folder + "/") + "." + name + ".velmora-save";
}

void AtomicFile::Discard()
{
    if (m_tempLinked) ::unlink(TempNameOf(m_target).c_str());
    m_tempLinked = false;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (m_targetFd >= 0) ::close(m_targetFd);
    m_targetFd = -1;
    m_named = false;
    m_target.clear();
}

DWORD AtomicFile::CreateUnnamed(const std::string& folder, int access)
{
    m_fd = ::open(folder.c_str(), O_TMPFILE | access | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        const int err = errno;
        // File systems without unnamed files.
        if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL) return kNoUnnamedFiles;
        return err == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(err, m_target);
    }
    LockSlot(m_fd, F_WRLCK);
    return ERROR_SUCCESS;
}

DWORD AtomicFile::CreateNamed(int access)
{
    const std::string temp = TempNameOf(m_target);
    const int got = WithTempName(temp, [&]() {
        const int fd = ::open(temp.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return -1;
        // Ours only once locked under that name: a save that took it for a
        // dead one's in between has removed it.
        struct stat held, named;
        if (LockSlot(fd, F_WRLCK) && ::fstat(fd, &held) == 0 && ::lstat(temp.c_str(), &named) == 0 &&
            SameFile(held, named)) {
            m_fd = fd;
            return 0;
        }
        ::close(fd);
        errno = EEXIST;
        return -1;
    });
    if (got != 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : errno == EBUSY ? ERROR_SHARING_VIOLATION
                                                                                 : Win32ErrorFromErrno(errno, temp);
    m_named = true;
    m_tempLinked = true;
    return ERROR_SUCCESS;
}

DWORD AtomicFile::Begin(const std::string& target, bool create, bool readable)
{
    Discard();
    m_target = FollowLinks(target);
    auto fail = [&](DWORD code) {
        Discard();
        return code;
    };
    struct stat st;
    const bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (!exists && (errno != ENOENT || !create)) return fail(Win32ErrorFromErrno(errno, m_target));
    if (exists) {
        if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0) return fail(ERROR_ACCESS_DENIED);
        m_targetFd = ::open(m_target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_targetFd < 0 && errno == EACCES) m_targetFd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_targetFd < 0) return fail(Win32ErrorFromErrno(errno, m_target));
        const DWORD shared = LockShareModes(m_targetFd, false, true, true, true);
        if (shared != ERROR_SUCCESS) return fail(shared);
    }

    const int access = readable ? O_RDWR : O_WRONLY;
    DWORD created = kNoUnnamedFiles;
    if (!g_forceNamed.load() && ProcAvailable()) created = CreateUnnamed(FolderOf(m_target), access);
    if (created == kNoUnnamedFiles) created = CreateNamed(access);
    if (created != ERROR_SUCCESS) return fail(created);

    if (exists) {
        if (::fchmod(m_fd, st.st_mode & 07777) != 0) return fail(Win32ErrorFromErrno(errno));
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) (void)::fchown(m_fd, st.st_uid, st.st_gid);
    }
    return ERROR_SUCCESS;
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
    const std::string temp = TempNameOf(m_target);
    if (!m_named) {
        // A new target gets its name in one step; what a dead save left
        // under the temporary name goes too.
        if (LinkDescriptor(m_fd, m_target) == 0) {
            (void)RemoveStale(temp);
            return ERROR_SUCCESS;
        }
        if (errno != EEXIST) return Win32ErrorFromErrno(errno, m_target);
        if (failIfExists) return ERROR_FILE_EXISTS;
        if (WithTempName(temp, [&]() { return LinkDescriptor(m_fd, temp); }) != 0)
            return errno == EBUSY ? ERROR_SHARING_VIOLATION : Win32ErrorFromErrno(errno, temp);
        m_tempLinked = true;
    } else if (failIfExists) {
        // A hard link never replaces; the temporary name then goes.
        if (::link(temp.c_str(), m_target.c_str()) == 0) {
            ::unlink(temp.c_str());
            m_tempLinked = false;
            return ERROR_SUCCESS;
        }
        if (errno == EEXIST) return ERROR_FILE_EXISTS;
        // No hard links here: a rename that does not replace.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) == 0) {
            m_tempLinked = false;
            return ERROR_SUCCESS;
        }
        return errno == EEXIST ? ERROR_FILE_EXISTS : Win32ErrorFromErrno(errno, m_target);
    }
    if (::rename(temp.c_str(), m_target.c_str()) != 0) return Win32ErrorFromErrno(errno, m_target);
    m_tempLinked = false;
    return ERROR_SUCCESS;
}

DWORD AtomicFile::Commit(bool failIfExists)
{
    if (m_fd < 0) return ERROR_INVALID_HANDLE;
    if (::fsync(m_fd) != 0) {
        const DWORD code = FlushError(errno);
        Discard();
        return code;
    }
    const DWORD published = Publish(failIfExists);
    if (published != ERROR_SUCCESS) {
        Discard();
        return published;
    }
    SyncFolder(FolderOf(m_target));
    // The content is in place and on disk.
    Discard();
    return ERROR_SUCCESS;
}
