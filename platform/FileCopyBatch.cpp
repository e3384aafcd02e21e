#include "FileCopyBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "FailureCause.h"
#include "PathLook.h"
#include "PathMap.h"
#include "ShareLock.h"
#include "Win32Error.h"

namespace {

BOOL FailWith(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

// A source that is no regular file: ERROR_ACCESS_DENIED, with the failure
// cause naming it and its kind.
BOOL NotAFile(const char* existing, mode_t mode)
{
    const char* kind = S_ISFIFO(mode)   ? "it is a FIFO (named pipe), not a file"
                       : S_ISDIR(mode)  ? "it is a folder, not a file"
                       : S_ISSOCK(mode) ? "it is a socket, not a file"
                                        : "it is a device, not a file";
    SetFailureCause(existing, kind);
    return FailWith(ERROR_ACCESS_DENIED);
}

// Maps or sets ERROR_PATH_NOT_FOUND and gives false.
bool MapOrFail(const char* path, std::string& out)
{
    bool refused = false;
    out = MapPath(path, &refused);
    if (refused) SetLastError(ERROR_PATH_NOT_FOUND);
    return !refused;
}

// The batch of the calling thread's innermost ThreadScope, if any.
thread_local const FileCopyBatch* t_scopeBatch = nullptr;

// A name taken already: CopyFile that fails if it exists says so before
// anything else about that file (its sharing or its rights).
bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

FileCopyBatch::~FileCopyBatch()
{
    static_cast<void>(Flush());
}

BOOL FileCopyBatch::Copy(const char* existing, const char* newName, BOOL failIfExists)
{
    std::string from, to;
    if (!MapOrFail(existing, from)) return FALSE;
    bool refused = false;
    PathLook look;  // what the mapping saw of the target: no second look
    to = MapPathLooking(newName, &refused, &look);
    if (refused) return FailWith(ERROR_PATH_NOT_FOUND);
    // The kind is checked before the open, and again on what was opened: only
    // a regular file is copied (a FIFO or a device may never end, or never
    // open), and the open itself never waits.
    struct stat st;
    if (::stat(from.c_str(), &st) != 0) return FailWith(Win32ErrorFromErrno(errno, from));
    if (!S_ISREG(st.st_mode)) return NotAFile(existing, st.st_mode);
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (source < 0) return FailWith(Win32ErrorFromErrno(errno == ENXIO ? EACCES : errno, from));
    if (failIfExists && (look.state == PathLook::found || (look.state == PathLook::none && Exists(to)))) {
        ::close(source);
        return FailWith(ERROR_FILE_EXISTS);
    }
    AtomicFile target;
    bool held = false;  // share-mode locks taken on source
    ShareFileId file;
    auto fail = [&](DWORD code) {
        if (held) ReleaseShareModes(file);
        ::close(source);
        target.Discard();
        return FailWith(code == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : code);
    };
    if (::fstat(source, &st) != 0) return fail(Win32ErrorFromErrno(errno));
    if (!S_ISREG(st.st_mode)) {
        ::close(source);
        return NotAFile(existing, st.st_mode);
    }
    constexpr size_t kBufferSize = 65536;
    if (!m_buffer) m_buffer.reset(new char[kBufferSize]);
    char* const buf = m_buffer.get();
    file = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    DWORD code = LockShareModes(source, O_RDONLY, file, true, false, false, true);
    held = code == ERROR_SUCCESS;
    if (code == ERROR_SUCCESS) code = target.Begin(to, true, false, look);
    if (code != ERROR_SUCCESS) return fail(code);
    for (;;) {
        const ssize_t n = ::read(source, buf, kBufferSize);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno == EISDIR ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno));
        if (n == 0) break;
        code = target.Write(buf, static_cast<size_t>(n));
        if (code != ERROR_SUCCESS) return fail(code);
    }
    // Permission bits and modification time of the source, set before the commit.
    mode_t mode = st.st_mode & 07777;
    if (m_permissions == Permissions::ownerWritable ||
        (t_scopeBatch && t_scopeBatch->m_permissions == Permissions::ownerWritable))
        mode |= S_IWUSR;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::fchmod(target.Descriptor(), mode) != 0 || ::futimens(target.Descriptor(), times) != 0)
        return fail(Win32ErrorFromErrno(errno));
    // The copy is flushed at the end when a folder of its file system is
    // held for it (the first copy onto each file system opens its folder),
    // and at once otherwise.
    bool flushNow = m_flush == FlushMode::each;
    if (!flushNow) flushNow = !Note(LinuxParentOf(target.Target()));
    code = target.Commit(failIfExists != FALSE, flushNow ? AtomicFile::Flush::now : AtomicFile::Flush::byCaller);
    if (code != ERROR_SUCCESS) return fail(code);
    ReleaseShareModes(file);
    ::close(source);
    return TRUE;
}

bool FileCopyBatch::Note(const std::string& folder)
{
    // A folder copied into before: its file system is held already.
    if (m_heldFolders.count(folder)) return true;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = TakeFlush(fd);
    ::close(fd);
    if (held) m_heldFolders.insert(folder);
    return held;
}

bool FileCopyBatch::TakeFlushOf(const std::string& folder, int folderFd)
{
    if (!folder.empty() && m_heldFolders.count(folder)) return true;
    const bool held = TakeFlush(folderFd);
    if (held && !folder.empty()) m_heldFolders.insert(folder);
    return held;
}

bool FileCopyBatch::TakeFlush(int folderFd)
{
    struct stat st;
    if (folderFd < 0 || ::fstat(folderFd, &st) != 0) return false;
    for (const auto& entry : m_fileSystems)
        if (entry.first == static_cast<ULONGLONG>(st.st_dev)) return true;
    const int own = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    m_fileSystems.emplace_back(static_cast<ULONGLONG>(st.st_dev), own);
    return true;
}

FileCopyBatch::ThreadScope::ThreadScope(FileCopyBatch& batch)
    : m_previous(AtomicFile::SetThreadFlushSink(&batch)), m_previousBatch(t_scopeBatch)
{
    t_scopeBatch = &batch;
}

FileCopyBatch::ThreadScope::~ThreadScope()
{
    t_scopeBatch = m_previousBatch;
    AtomicFile::SetThreadFlushSink(m_previous);
}

DWORD FileCopyBatch::Flush()
{
    DWORD result = ERROR_SUCCESS;
    for (const auto& [device, fd] : m_fileSystems) {
        const DWORD flushed = AtomicFile::SyncFileSystem(fd);
        if (result == ERROR_SUCCESS) result = flushed;
        ::close(fd);
    }
    m_fileSystems.clear();
    m_heldFolders.clear();
    return result;
}
