/*
 * Implements CFile on POSIX descriptors, with Windows open and share modes, Win32 error codes set
 * as the last error, and CFileException on failure. Open maps the path, opens non-blocking and
 * checks the opened object with fstat. It then takes the share-mode locks and records the file's
 * device and inode for their release, and only after that truncates. Close throws when closing
 * fails; Abort, which the destructor uses, ignores that.
 */
#include "CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileFaults.h"
#include "FileSystem.h"
#include "NoFollowScope.h"
#include "PathLook.h"
#include "PathMap.h"
#include "ShareLock.h"
#include "Win32Error.h"

namespace {

// A second character of ':' marks a drive path such as C:x. path[1] is read only when path[0] is
// not the terminator.
bool HasDrive(const char* path) { return path[0] != '\0' && path[1] == ':'; }

}  // namespace

namespace {

struct ShareWish {
    bool reads, writes, denyRead, denyWrite;
};

ShareWish WishOf(UINT openFlags)
{
    // The low two bits are the access and 0x70 the share mode. For example, modeRead with
    // shareDenyWrite gives reads, no writes, no denyRead and denyWrite.
    const UINT access = openFlags & 3;
    const UINT share = openFlags & 0x70;
    // Compatibility mode (and anything unknown) excludes all others.
    return {access != CFile::modeWrite, access != CFile::modeRead,
            share != CFile::shareDenyWrite && share != CFile::shareDenyNone,
            share != CFile::shareDenyRead && share != CFile::shareDenyNone};
}

}  // namespace

DWORD CFile::LockShare(int fd, UINT openFlags)
{
    const ShareWish w = WishOf(openFlags);
    return LockShareModes(fd, w.reads, w.writes, w.denyRead, w.denyWrite);
}

void CFile::ReleaseShare(int fd)
{
    // The device and inode recorded by Open name the locked file, and the descriptor is used only
    // when Open did not record them. Clearing the flag keeps a later release from using an old
    // identity.
    if (m_shareKnown) ReleaseShareModes(m_shareFile);
    else ReleaseShareModes(fd);
    m_shareKnown = false;
}

void CFile::ThrowOsError(DWORD code, const char* fileName)
{
    SetLastError(code);
    throw CFileException(CFileException::OsErrorToException(static_cast<LONG>(code)), static_cast<LONG>(code), fileName);
}

CFile::CFile() = default;

CFile::CFile(const char* path, UINT openFlags)
{
    CFileException error;
    if (!CFile::Open(path, openFlags, &error)) throw error;
}

CFile::~CFile()
{
    // Abort rather than Close, so a failing close cannot throw out of the destructor.
    if (IsOpen()) CFile::Abort();
}

void CFile::SetFilePath(const char* path)
{
    const char* p = path ? path : "";
    // Empty, drive and rooted paths are kept as given. A relative path gets the folder UnmapPath
    // gives for "." in front, e.g. C:\work and a.txt make C:\work\a.txt, without a second
    // backslash when the folder already ends in one.
    if (*p == '\0' || HasDrive(p) || *p == '\\' || *p == '/') {
        m_strFileName = p;
        return;
    }
    const CString folder = UnmapPath(".");
    m_strFileName = folder.IsEmpty() ? CString(p) : folder + (folder[folder.GetLength() - 1] == '\\' ? "" : "\\") + p;
}

BOOL CFile::Open(const char* path, UINT openFlags, CFileException* error)
{
    if (IsOpen()) Abort();
    // Every failure sets the last error and, when error is given, fills it with the cause, the
    // code and the path as passed.
    auto fail = [&](DWORD code) {
        SetLastError(code);
        if (error) *error = CFileException(CFileException::OsErrorToException(static_cast<LONG>(code)), static_cast<LONG>(code), path);
        return FALSE;
    };
    bool refused = false;
    PathLook look;
    const std::string lp = MapPathLooking(path, &refused, &look);
    if (refused) return fail(ERROR_PATH_NOT_FOUND);
    // A folder of it that cannot be listed: whether it is there is not known.
    if (look.state == PathLook::unlisted) return fail(Win32ErrorFromErrno(look.error, lp));
    const UINT access = openFlags & 3;
    if (access == 3) return fail(ERROR_INVALID_PARAMETER);

    const bool regularOnly = (openFlags & modeRegularOnly) != 0;
    struct stat before;
    // The early stat follows links, so it is skipped under NoFollowScope; the fstat after opening
    // checks the kind in every case.
    if (regularOnly && ::stat(lp.c_str(), &before) == 0 && !S_ISREG(before.st_mode) && !NoFollowScope::Active())
        return fail(S_ISDIR(before.st_mode) ? Win32ErrorWithErrno(ERROR_ACCESS_DENIED, EISDIR) : ERROR_ACCESS_DENIED);

    // Non-blocking only while opening: a FIFO in place of a file must not hang the open.
    int oflags = O_CLOEXEC | O_NONBLOCK | (access == modeRead ? O_RDONLY : access == modeWrite ? O_WRONLY : O_RDWR);
    if (openFlags & modeCreate) oflags |= O_CREAT;
    // With O_EXCL an existing file fails with EEXIST, which is turned into ERROR_FILE_EXISTS
    // below.
    if (openFlags & modeCreateNew) oflags |= O_CREAT | O_EXCL;
    const bool noFollow = NoFollowScope::Active();
    if (noFollow) oflags |= O_NOFOLLOW;
    const int fd = ::open(lp.c_str(), oflags, 0666);
    if (fd < 0) {
        if (errno == EEXIST && (openFlags & modeCreateNew)) return fail(ERROR_FILE_EXISTS);
        if (errno == ELOOP && noFollow) return fail(Win32ErrorWithErrno(ERROR_ACCESS_DENIED, ELOOP));
        // ENXIO comes from a write-only non-blocking open of a FIFO that has no reader; it is
        // reported as access denied.
        return fail(errno == ENXIO ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno, lp));
    }
    // Every check after a successful open closes the descriptor before failing, so none is left
    // open.
    auto failClosing = [&](DWORD code) {
        ::close(fd);
        return fail(code);
    };
    struct stat st;
    if (::fstat(fd, &st) != 0) return failClosing(Win32ErrorFromErrno(errno));
    // POSIX lets a folder be opened read-only, so it is refused here with EISDIR attached.
    if (S_ISDIR(st.st_mode)) return failClosing(Win32ErrorWithErrno(ERROR_ACCESS_DENIED, EISDIR));
    if (regularOnly && !S_ISREG(st.st_mode)) return failClosing(ERROR_ACCESS_DENIED);
    // Reads and writes of a regular file never wait: only other kinds are made blocking again.
    if (!S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, oflags & ~O_NONBLOCK) != 0)
        return failClosing(Win32ErrorFromErrno(errno));
    // A file without any write permission bit is read-only, for root too.
    if (access != modeRead && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) return failClosing(ERROR_ACCESS_DENIED);
    const ShareWish wish = WishOf(openFlags);
    const ShareFileId file{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    const DWORD shared =
        LockShareModes(fd, oflags & O_ACCMODE, file, wish.reads, wish.writes, wish.denyRead, wish.denyWrite);
    // A conflict with another open's share modes fails here, before any truncation touches the
    // data.
    if (shared != ERROR_SUCCESS) return failClosing(shared);
    m_shareFile = file;
    m_shareKnown = true;
    // Truncate only once the share modes allow the open.
    if ((openFlags & modeCreate) && !(openFlags & modeNoTruncate) && st.st_size != 0 && ::ftruncate(fd, 0) != 0)
        return failClosing(Win32ErrorFromErrno(errno));

    m_fd = fd;
    m_nOpenFlags = openFlags;
    SetFilePath(path);
    return TRUE;
}

void CFile::Close()
{
    if (!IsOpen()) return;
    const int fd = m_fd;
    // The descriptor is marked closed first, so the object is closed even when the close below
    // throws; the name is copied for that exception.
    m_fd = -1;
    // Every descriptor a CFile closes was opened with its share-mode locks.
    ReleaseShare(fd);
    const CString name = m_strFileName;
    m_strFileName.Empty();
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        ThrowOsError(err == EIO ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(err), name);
    }
}

void CFile::Abort()
{
    if (IsOpen()) {
        ReleaseShare(m_fd);
        ::close(m_fd);
    }
    m_fd = -1;
    m_strFileName.Empty();
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (!IsOpen()) ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    char* p = static_cast<char*>(buffer);
    UINT done = 0;
    // Loops until count bytes or the end of the file, so a short return means the end was reached;
    // reads interrupted by signals restart.
    while (done < count) {
        const ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ThrowOsError(err == EBADF || err == EISDIR ? Win32ErrorWithErrno(ERROR_ACCESS_DENIED, err) : Win32ErrorFromErrno(err),
                         m_strFileName);
        }
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (!IsOpen()) ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    const char* p = static_cast<const char*>(buffer);
    // FileFaults may grant fewer bytes than asked. The granted part is written in full and the
    // rest is refused as a full disk: count 100 with 40 granted writes 40 bytes, then throws
    // ERROR_DISK_FULL.
    const UINT granted = static_cast<UINT>(FileFaults::Allow(count));
    UINT done = 0;
    while (done < granted) {
        const ssize_t n = ::write(m_fd, p + done, granted - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ThrowOsError(err == EBADF ? ERROR_ACCESS_DENIED : err == EIO ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(err),
                         m_strFileName);
        }
        done += static_cast<UINT>(n);
    }
    if (granted < count) {
        FileFaults::Refused();
        ThrowOsError(ERROR_DISK_FULL, m_strFileName);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (!IsOpen()) ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : from == end ? SEEK_END : -1;
    if (whence < 0) ThrowOsError(ERROR_INVALID_PARAMETER, m_strFileName);
    const off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    // With whence already checked, EINVAL means the resulting offset would be negative.
    if (pos < 0) ThrowOsError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : Win32ErrorFromErrno(errno), m_strFileName);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetPosition() const
{
    if (!IsOpen()) ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) ThrowOsError(Win32ErrorFromErrno(errno), m_strFileName);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const
{
    if (!IsOpen()) ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    struct stat st;
    if (::fstat(m_fd, &st) != 0) ThrowOsError(Win32ErrorFromErrno(errno), m_strFileName);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG length)
{
    if (!IsOpen()) ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    // Lengths above INT64_MAX would turn negative as off_t, so they are refused first.
    if (length > static_cast<ULONGLONG>(INT64_MAX)) ThrowOsError(ERROR_INVALID_PARAMETER, m_strFileName);
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) {
        const int err = errno;
        ThrowOsError(err == EBADF || err == EINVAL ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(err), m_strFileName);
    }
}

void CFile::Flush()
{
    if (!IsOpen()) return;
    // EINVAL and EROFS come from descriptors that cannot be synced, such as pipes, and are not
    // treated as failures.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        ThrowOsError(errno == EIO ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(errno), m_strFileName);
}

CString CFile::GetFileName() const
{
    // Returns the text after the last \, / or :, so C:\dir\a.txt gives a.txt and C:a gives a. With
    // no separator, the whole path is returned.
    int last = -1;
    for (int i = 0; i < m_strFileName.GetLength(); ++i) {
        const char c = m_strFileName[i];
        if (c == '\\' || c == '/' || c == ':') last = i;
    }
    return m_strFileName.Mid(last + 1);
}

void CFile::Rename(const char* oldName, const char* newName)
{
    if (!MoveFile(oldName, newName)) ThrowOsError(GetLastError(), oldName);
}

void CFile::Remove(const char* fileName)
{
    if (!DeleteFile(fileName)) ThrowOsError(GetLastError(), fileName);
}
