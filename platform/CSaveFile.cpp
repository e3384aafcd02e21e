#include "CSaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "PathMap.h"

namespace {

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

// Creates "<folder>/.<name>.<random>.tmp" exclusively; -1 with errno on failure.
int CreateTemp(const std::string& target, int oflags, std::string& temp)
{
    thread_local std::mt19937 gen{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(gen()));
        temp = FolderOf(target) + "/." + NameOf(target) + "." + tag + ".tmp";
        const int fd = ::open(temp.c_str(), oflags | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

CSaveFile::CSaveFile() = default;

CSaveFile::CSaveFile(const char* path, UINT openFlags)
{
    CFileException error;
    if (!CSaveFile::Open(path, openFlags, &error)) throw error;
}

CSaveFile::~CSaveFile() { Discard(); }

void CSaveFile::Discard()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_temp.clear();
    if (m_targetFd >= 0) ::close(m_targetFd);
    m_targetFd = -1;
    m_target.clear();
    m_failure = 0;
    m_strFileName.Empty();
}

void CSaveFile::Remember(const CFileException& e)
{
    if (m_failure == 0) m_failure = e.m_lOsError > 0 ? static_cast<DWORD>(e.m_lOsError) : ERROR_WRITE_FAULT;
}

BOOL CSaveFile::Open(const char* path, UINT openFlags, CFileException* error)
{
    Discard();
    auto fail = [&](DWORD code) {
        Discard();
        SetLastError(code);
        if (error) *error = CFileException(CFileException::OsErrorToException(static_cast<LONG>(code)), static_cast<LONG>(code), path);
        return FALSE;
    };
    bool refused = false;
    const std::string mapped = MapPath(path, &refused);
    if (refused) return fail(ERROR_PATH_NOT_FOUND);
    const UINT access = openFlags & 3;
    if (access == 3) return fail(ERROR_INVALID_PARAMETER);
    m_target = FollowLinks(mapped);

    struct stat st;
    const bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (!exists && (errno != ENOENT || !(openFlags & modeCreate))) return fail(Win32ErrorFromErrno(errno, m_target));
    if (exists) {
        if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0) return fail(ERROR_ACCESS_DENIED);
        m_targetFd = ::open(m_target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_targetFd < 0 && errno == EACCES) m_targetFd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_targetFd < 0) return fail(Win32ErrorFromErrno(errno, m_target));
        const DWORD shared = LockShare(m_targetFd, modeWrite | shareExclusive);
        if (shared != ERROR_SUCCESS) return fail(shared);
    }

    m_fd = CreateTemp(m_target, access == modeWrite ? O_WRONLY : O_RDWR, m_temp);
    if (m_fd < 0) {
        const int err = errno;
        m_temp.clear();
        return fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(err, m_target));
    }
    m_nOpenFlags = openFlags;
    SetFilePath(path);
    if (!exists) return TRUE;

    if (::fchmod(m_fd, st.st_mode & 07777) != 0) return fail(Win32ErrorFromErrno(errno));
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) (void)::fchown(m_fd, st.st_uid, st.st_gid);
    const bool keep = !(openFlags & modeCreate) || (openFlags & modeNoTruncate);
    if (!keep) return TRUE;
    // The old content, so that bytes beyond what is rewritten stay as they were.
    std::vector<char> buf(65536);
    try {
        for (;;) {
            const ssize_t n = ::read(m_targetFd, buf.data(), buf.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(errno == EBADF ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno));
            if (n == 0) break;
            CFile::Write(buf.data(), static_cast<UINT>(n));
        }
        CFile::Seek(0, begin);
    } catch (const CFileException& e) {
        return fail(e.m_lOsError > 0 ? static_cast<DWORD>(e.m_lOsError) : ERROR_WRITE_FAULT);
    }
    return TRUE;
}

void CSaveFile::Write(const void* buffer, UINT count)
{
    try {
        CFile::Write(buffer, count);
    } catch (const CFileException& e) {
        Remember(e);
        throw;
    }
}

void CSaveFile::SetLength(ULONGLONG length)
{
    try {
        CFile::SetLength(length);
    } catch (const CFileException& e) {
        Remember(e);
        throw;
    }
}

void CSaveFile::Flush()
{
    try {
        CFile::Flush();
    } catch (const CFileException& e) {
        Remember(e);
        throw;
    }
}

void CSaveFile::Commit(bool failIfExists)
{
    if (!IsOpen()) return;
    const CString name = m_strFileName;
    auto fail = [&](DWORD code) {
        Discard();
        ThrowOsError(code, name);
    };
    if (m_failure != 0) fail(m_failure);
    if (::fsync(m_fd) != 0) fail(errno == EIO ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(errno));
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) fail(errno == EIO ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(errno));
    if (failIfExists) {
        // A hard link never replaces; the temporary name then goes.
        if (::link(m_temp.c_str(), m_target.c_str()) != 0) {
            if (errno == EEXIST) fail(ERROR_FILE_EXISTS);
            struct stat st;
            if (::lstat(m_target.c_str(), &st) == 0) fail(ERROR_FILE_EXISTS);
            if (::rename(m_temp.c_str(), m_target.c_str()) != 0) fail(Win32ErrorFromErrno(errno, m_target));
        } else {
            ::unlink(m_temp.c_str());
        }
    } else if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        fail(Win32ErrorFromErrno(errno, m_target));
    }
    m_temp.clear();
    SyncFolder(FolderOf(m_target));
    Discard();
}

void CSaveFile::Close() { Commit(); }

void CSaveFile::Abort() { Discard(); }

bool SaveFileWhole(const char* path, const void* data, size_t size)
{
    try {
        CSaveFile file(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const UINT chunk = size > (1u << 30) ? (1u << 30) : static_cast<UINT>(size);
            file.Write(p, chunk);
            p += chunk;
            size -= chunk;
        }
        file.Commit();
        return true;
    } catch (const CFileException& e) {
        SetLastError(e.m_lOsError > 0 ? static_cast<DWORD>(e.m_lOsError) : ERROR_WRITE_FAULT);
        return false;
    }
}
