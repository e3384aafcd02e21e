#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "InterruptWatch.h"
#include "PathLook.h"
#include "PathMap.h"
#include "Win32Error.h"

namespace {

bool SameFile(int fd, const std::string& path)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool CannotWrite(int err) { return err == EACCES || err == EROFS || err == EPERM; }

}  // namespace

FolderLock::~FolderLock() { Unlock(); }

bool FolderLock::Lock(const char* lockPath, Mode mode, DWORD timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    Unlock();
    bool refused = false;
    PathLook look;
    const std::string path = MapPathLooking(lockPath, &refused, &look);
    if (refused || path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // A folder that cannot be listed may hold the lock under another case.
    if (look.state == PathLook::unlisted) {
        SetLastError(Win32ErrorFromErrno(look.error, path));
        return false;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int operation = mode == exclusive ? LOCK_EX : LOCK_SH;
    std::chrono::milliseconds pause(1);
    // Registered before the file is made: an interrupt from here on removes it.
    std::unique_ptr<InterruptUndo> undo = InterruptUndo::KeepLockFile(path);
    if (!undo) return false;  // the last error says why
    for (;;) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && CannotWrite(errno)) {
            const int createError = errno;
            fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT && mode == shared) {
                m_locked = true;  // nobody can commit in this folder
                return true;
            }
            if (fd < 0) errno = createError;
        }
        if (fd < 0) {
            SetLastError(Win32ErrorFromErrno(errno, path));
            return false;
        }
        undo->Hold(fd);
        bool granted = false;
        for (;;) {
            if (::flock(fd, operation | LOCK_NB) == 0) {
                granted = true;
                break;
            }
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) {
                const int err = errno;
                ::close(fd);
                SetLastError(Win32ErrorFromErrno(err, path));
                return false;
            }
            if (Clock::now() >= deadline) break;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
        // While this waited, the last holder may have removed the file: a
        // lock on it would exclude nobody, so take the one that is there now.
        if (granted && SameFile(fd, path)) {
            m_fd = fd;
            m_path = path;
            m_locked = true;
            m_undo = std::move(undo);
            return true;
        }
        undo->Hold(-1);
        ::close(fd);
        if (!granted || Clock::now() >= deadline) {
            SetLastError(ERROR_LOCK_VIOLATION);
            return false;
        }
    }
}

void FolderLock::Unlock() { static_cast<void>(Release()); }

bool FolderLock::Release()
{
    int removeError = 0;
    if (m_fd >= 0) {
        // Only the last holder gets it exclusive at once; the name it removes
        // is still its own file, since removing takes the exclusive lock.
        // The interrupt's removal goes only after this one, and before the
        // descriptor it uses is closed.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && SameFile(m_fd, m_path) && ::unlink(m_path.c_str()) != 0 &&
            errno != ENOENT)
            removeError = errno;
        m_undo.reset();
        ::close(m_fd);
    }
    const std::string path = m_path;
    m_undo.reset();
    m_fd = -1;
    m_path.clear();
    m_locked = false;
    if (removeError == 0) return true;
    SetLastError(Win32ErrorFromErrno(removeError, path));
    return false;
}
