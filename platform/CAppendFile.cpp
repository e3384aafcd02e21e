#include "CAppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileFaults.h"
#include "PathMap.h"
#include "ShareLock.h"
#include "Win32Error.h"

namespace {

BOOL Fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

}  // namespace

CAppendFile::~CAppendFile() { Close(); }

void CAppendFile::Close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_path.Empty();
    m_linuxPath.clear();
}

bool CAppendFile::Reopen(const char* path, unsigned& mode)
{
    Close();
    bool refused = false;
    std::string lp = MapPath(path, &refused);
    if (refused) return Fail(ERROR_PATH_NOT_FOUND);
    // Non-blocking open: a FIFO in place of the file must not hang it.
    const int fd = ::open(lp.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return Fail(errno == ENXIO ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno, lp));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(ERROR_ACCESS_DENIED);
    }
    mode = st.st_mode;
    m_fd = fd;
    m_path = path;
    m_linuxPath = std::move(lp);
    m_device = static_cast<unsigned long long>(st.st_dev);
    m_inode = static_cast<unsigned long long>(st.st_ino);
    return true;
}

BOOL CAppendFile::Append(const char* path, const void* data, UINT count)
{
    if (!path || (!data && count)) return Fail(ERROR_INVALID_PARAMETER);
    // The path still names the file held: the same path given, the same file
    // found there. Its mode is looked at as an open would.
    struct stat st;
    const bool same = m_fd >= 0 && m_path == path && ::stat(m_linuxPath.c_str(), &st) == 0 &&
                      static_cast<unsigned long long>(st.st_dev) == m_device &&
                      static_cast<unsigned long long>(st.st_ino) == m_inode;
    unsigned mode = same ? st.st_mode : 0;
    if (!same && !Reopen(path, mode)) return FALSE;
    // A file without any write permission bit is read-only, for root too.
    if ((mode & 0222) == 0) return Fail(ERROR_ACCESS_DENIED);
    if (IsHeldByOthers(m_fd)) return Fail(ERROR_SHARING_VIOLATION);

    const char* p = static_cast<const char*>(data);
    const UINT granted = static_cast<UINT>(FileFaults::Allow(count));
    UINT done = 0;
    // A failed append takes back what it wrote: the file ends as it was.
    const auto cutBack = [&](DWORD code) {
        struct stat now;
        if (done > 0 && ::fstat(m_fd, &now) == 0 && now.st_size >= static_cast<off_t>(done))
            (void)::ftruncate(m_fd, now.st_size - static_cast<off_t>(done));
        return Fail(code);
    };
    while (done < granted) {
        const ssize_t n = ::write(m_fd, p + done, granted - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return cutBack(errno == EIO ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(errno, m_linuxPath));
        }
        done += static_cast<UINT>(n);
    }
    if (granted < count) {
        FileFaults::Refused();
        return cutBack(ERROR_DISK_FULL);
    }
    return TRUE;
}
