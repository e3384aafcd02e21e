#include "FolderTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AtomicFile.h"
#include "CFile.h"
#include "FailureCause.h"
#include "PathMap.h"
#include "ShareLock.h"
#include "Win32Error.h"
#include "ThreadSafety.h"

namespace {

Mutex g_hookLock;
FolderTreeTestHook::Hook g_hook GUARDED_BY(g_hookLock);

BOOL FailWith(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

BOOL FailErrno(int err) { return FailWith(Win32ErrorFromErrno(err)); }

// Folders nested deeper than this end a walk (ERROR_FILENAME_EXCED_RANGE):
// far beyond any path the system makes, and within the stack's reach.
constexpr int kMostDepth = 1024;

// An owned descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// A file reached by descriptor, read and written through CFile (its errors,
// its injected write faults) with CFile's share modes.
class DescriptorFile : public CFile {
public:
    // Takes the open fd; with share, takes the share-mode locks of openFlags
    // and fails (fd closed, last error set) when another open conflicts.
    bool Adopt(int fd, UINT openFlags, const std::string& name, bool share)
    {
        if (share) {
            const DWORD shared = LockShare(fd, openFlags);
            if (shared != ERROR_SUCCESS) {
                ::close(fd);
                return FailWith(shared) != FALSE;
            }
        }
        m_fd = fd;
        m_nOpenFlags = openFlags;
        m_strFileName = name.c_str();
        return true;
    }
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the sub-folder name of the folder dirFd, never through a link.
int OpenFolderAt(int dirFd, const std::string& name)
{
    return ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names in the folder dirFd, "." and ".." aside, in byte order.
bool ListNames(int dirFd, std::vector<std::string>& names)
{
    // A descriptor of its own, so that the listing does not move dirFd's offset.
    const int own = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return false;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        const int err = errno;
        ::close(own);
        errno = err;
        return false;
    }
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name(e->d_name);
        if (name != "." && name != "..") names.push_back(name);
    }
    const int err = errno;
    ::closedir(dir);
    errno = err;
    if (err != 0) return false;
    std::sort(names.begin(), names.end());
    return true;
}

// --- Deleting ----------------------------------------------------------------------

bool DeleteContentAt(int dirFd, const std::string& rel, int depth, bool continueOnError);

// Removes a file, a link or any other entry that is not a folder, unless a
// CFile of this process holds that file open. A file no open of ours holds
// goes without a lock call.
bool DeleteEntryAt(int dirFd, const std::string& name, const struct stat& st)
{
    DescriptorFile held;
    if (S_ISREG(st.st_mode) && IsShareHeldHere(st.st_dev, st.st_ino)) {
        // Held by our own share locks while it goes, so that no open slips in.
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 && !held.Adopt(fd, CFile::modeReadWrite | CFile::shareExclusive, name, true)) return false;
    }
    if (::unlinkat(dirFd, name.c_str(), 0) != 0) return FailErrno(errno) != FALSE;
    return true;
}

// Deletes the folder name of dirFd with everything in it; rel is its path
// from the walk's root, empty for the root itself, at depth (0 for the root).
bool DeleteFolderAt(int dirFd, const std::string& name, const std::string& rel, int depth, bool continueOnError)
{
    if (depth > kMostDepth) return FailWith(ERROR_FILENAME_EXCED_RANGE) != FALSE;
    if (!rel.empty()) FolderTreeTestHook::Call(rel);
    const Descriptor sub(OpenFolderAt(dirFd, name));
    if (!sub) {
        // No longer a folder (a link put in its place): the entry goes itself.
        struct stat now;
        if ((errno == ELOOP || errno == ENOTDIR) && ::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(now.st_mode))
            return DeleteEntryAt(dirFd, name, now);
        return FailErrno(errno) != FALSE;
    }
    struct stat st;
    if (::fstat(sub.Get(), &st) != 0) return FailErrno(errno) != FALSE;
    // A read-only folder keeps nothing from being deleted, as on Windows.
    if ((st.st_mode & 0222) == 0 && ::fchmod(sub.Get(), (st.st_mode & 07777) | S_IWUSR) != 0) return FailErrno(errno) != FALSE;
    if (!DeleteContentAt(sub.Get(), rel.empty() ? rel : rel + "/", depth, continueOnError)) return false;
    if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) return FailErrno(errno) != FALSE;
    return true;
}

bool DeleteContentAt(int dirFd, const std::string& rel, int depth, bool continueOnError)
{
    std::vector<std::string> names;
    if (!ListNames(dirFd, names)) return FailErrno(errno) != FALSE;
    for (const std::string& name : names) {
        struct stat st;
        bool done;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) done = errno == ENOENT || FailErrno(errno);
        else if (S_ISDIR(st.st_mode)) done = DeleteFolderAt(dirFd, name, rel + name, depth + 1, continueOnError);
        else done = DeleteEntryAt(dirFd, name, st);
        if (!done && !continueOnError) return false;
    }
    return true;
}

// The folder of a mapped path and the last name in it; an empty name for "/".
void SplitPath(std::string path, std::string& folder, std::string& name)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
    if (name == "." || name == "..") name.clear();
}

bool MapOrFail(const char* path, std::string& out)
{
    bool refused = false;
    out = MapPath(path, &refused);
    if (refused || out.empty()) return FailWith(ERROR_PATH_NOT_FOUND) != FALSE;
    return true;
}

// --- Copying -----------------------------------------------------------------------

// What one tree copy carries from file to file.
class CopyWalk {
public:
    explicit CopyWalk(const struct stat& targetRoot) : m_targetRoot(targetRoot) {}
    ~CopyWalk()
    {
        for (const auto& [device, fd] : m_fileSystems) ::close(fd);
    }
    CopyWalk(const CopyWalk&) = delete;
    CopyWalk& operator=(const CopyWalk&) = delete;

    // The target's root, which the source must not hold.
    const struct stat& TargetRoot() const { return m_targetRoot; }
    // Notes where in the source the copy failed (a path from the source's
    // folder, '/' between names): the first failure, the deepest. False.
    bool Failed(const std::string& at)
    {
        if (!m_failed) m_failedAt = at;
        m_failed = true;
        return false;
    }
    const std::string& FailedAt() const { return m_failedAt; }
    // One read buffer for every file.
    std::vector<char>& Buffer()
    {
        if (m_buffer.empty()) m_buffer.resize(65536);
        return m_buffer;
    }
    // Notes the file system of the target folder fd, to be flushed at the end.
    void Writes(int fd)
    {
        struct stat st;
        if (::fstat(fd, &st) != 0 || m_fileSystems.count(st.st_dev) != 0) return;
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own >= 0) m_fileSystems.emplace(st.st_dev, own);
    }
    // Flushes every file system written; ERROR_SUCCESS or the first failure.
    DWORD Flush() const
    {
        DWORD result = ERROR_SUCCESS;
        for (const auto& [device, fd] : m_fileSystems) {
            const DWORD flushed = AtomicFile::SyncFileSystem(fd);
            if (result == ERROR_SUCCESS) result = flushed;
        }
        return result;
    }

private:
    struct stat m_targetRoot;
    std::vector<char> m_buffer;
    std::unordered_map<dev_t, int> m_fileSystems;
    bool m_failed = false;
    std::string m_failedAt;  // a folder of each, open
};

// The names of a target folder that was there before the copy, listed once,
// so that a name of the source finds the entry spelt in another case, as a
// path does (PathMap.h). A folder the copy made holds only what the copy put
// there: its names need no search.
class TargetNames {
public:
    // Lists the folder dirFd; false with errno.
    bool List(int dirFd)
    {
        std::vector<std::string> names;
        if (!ListNames(dirFd, names)) return false;
        for (std::string& name : names) {
            // In byte order: the first of several that match ignoring case.
            m_folded.emplace(FoldName(name), name);
            m_exact.insert(std::move(name));
        }
        return true;
    }
    // The entry that name of the source stands for: itself when it exists as
    // written or nothing matches it ignoring case.
    const std::string& Resolve(const std::string& name) const
    {
        if (m_folded.empty() || m_exact.count(name) != 0) return name;
        const auto match = m_folded.find(FoldName(name));
        return match == m_folded.end() ? name : match->second;
    }

private:
    std::unordered_set<std::string> m_exact;
    std::unordered_map<std::u32string, std::string> m_folded;
};

// Copies the file name of srcFd to the entry target of the folder dstFd,
// whole or not at all, through the atomic writer: the new content has no
// name until it replaces the old file in one step. The flush is the walk's,
// once at its end.
bool CopyFileAt(int srcFd, const std::string& name, int dstFd, const std::string& target, CopyWalk& walk)
{
    const int in = ::openat(srcFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) return errno == ELOOP || errno == ENOENT || FailErrno(errno);  // a link now, or gone: passed over
    struct stat st;
    if (::fstat(in, &st) != 0 || ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(in);
        return FailErrno(err) != FALSE;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return true;  // no longer a file: passed over
    }
    DescriptorFile source;
    if (!source.Adopt(in, CFile::modeRead | CFile::shareDenyWrite, name, true)) return false;

    // The file to replace is held exclusively while the copy is made.
    AtomicFile out;
    DWORD code = out.Begin(dstFd, target, true, false);
    if (code != ERROR_SUCCESS) return FailWith(code) != FALSE;
    std::vector<char>& buffer = walk.Buffer();
    try {
        for (;;) {
            const UINT n = source.Read(buffer.data(), static_cast<UINT>(buffer.size()));
            if (n == 0) break;
            code = out.Write(buffer.data(), n);
            if (code != ERROR_SUCCESS) return FailWith(code) != FALSE;
        }
    } catch (const CFileException& e) {
        return FailWith(e.m_lOsError > 0 ? static_cast<DWORD>(e.m_lOsError) : ERROR_READ_FAULT) != FALSE;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::fchmod(out.Descriptor(), st.st_mode & 07777) != 0 || ::futimens(out.Descriptor(), times) != 0)
        return FailErrno(errno) != FALSE;
    code = out.Commit(false, AtomicFile::Flush::byCaller);
    return code == ERROR_SUCCESS || FailWith(code);
}

// True when the folder fd is the folder ancestor or lies inside it, by
// identity, so that links and other names of either count.
bool LiesInside(int fd, const struct stat& ancestor)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool inside = false;
    for (int depth = 0; depth < 4096; ++depth) {
        if (SameFile(st, ancestor)) {
            inside = true;
            break;
        }
        struct stat parent;
        if (up < 0 || ::fstat(up, &parent) != 0 || SameFile(parent, st)) break;  // the root
        st = parent;
        const int next = ::openat(up, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(up);
        up = next;
    }
    if (up >= 0) ::close(up);
    return inside;
}

// A failure of the copy, its last error set (failed is FALSE), at a path of
// the source: false.
bool Failed(BOOL failed, CopyWalk& walk, const std::string& at)
{
    static_cast<void>(failed);
    return walk.Failed(at);
}

// Copies the content of the folder srcFd into the folder dstFd; made: the
// copy made dstFd, so that it holds no name but the copy's.
bool CopyContentAt(int srcFd, int dstFd, bool made, const std::string& rel, int depth, CopyWalk& walk)
{
    std::vector<std::string> names;
    if (!ListNames(srcFd, names)) return Failed(FailErrno(errno), walk, rel);
    TargetNames existing;
    if (!made && !existing.List(dstFd)) return Failed(FailErrno(errno), walk, rel);
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(srcFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            return Failed(FailErrno(errno), walk, rel + name);
        }
        if (S_ISREG(st.st_mode)) {
            if (!CopyFileAt(srcFd, name, dstFd, existing.Resolve(name), walk)) return walk.Failed(rel + name);
            continue;
        }
        if (!S_ISDIR(st.st_mode)) continue;  // links and special files
        if (depth >= kMostDepth) return Failed(FailWith(ERROR_FILENAME_EXCED_RANGE), walk, rel + name);
        FolderTreeTestHook::Call(rel + name);
        const Descriptor from(OpenFolderAt(srcFd, name));
        if (!from) {
            if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT) continue;  // a link now, or gone
            return Failed(FailErrno(errno), walk, rel + name);
        }
        struct stat fromStatus;
        if (::fstat(from.Get(), &fromStatus) != 0) return Failed(FailErrno(errno), walk, rel + name);
        // The target, moved inside the source while the copy runs.
        if (SameFile(fromStatus, walk.TargetRoot()))
            return Failed(FailWith(ERROR_INVALID_PARAMETER), walk, rel + name);
        const std::string& target = existing.Resolve(name);
        const bool madeHere = ::mkdirat(dstFd, target.c_str(), 0777) == 0;
        if (!madeHere && errno != EEXIST) return Failed(FailErrno(errno), walk, rel + name);
        const Descriptor to(OpenFolderAt(dstFd, target));
        if (!to) return Failed(FailErrno(errno), walk, rel + name);
        // Another file system may be mounted there.
        if (!madeHere) walk.Writes(to.Get());
        if (!CopyContentAt(from.Get(), to.Get(), madeHere, rel + name + "/", depth + 1, walk)) return false;
    }
    return true;
}

}  // namespace

BOOL DeleteFolderContent(const char* folder, bool continueOnError)
{
    std::string lp;
    if (!MapOrFail(folder, lp)) return FALSE;
    const Descriptor root(::open(lp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root) return FailWith(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
    return DeleteContentAt(root.Get(), "", 0, continueOnError) ? TRUE : FALSE;
}

BOOL DeleteFolderTree(const char* folder, bool continueOnError)
{
    std::string lp;
    if (!MapOrFail(folder, lp)) return FALSE;
    std::string parentPath, name;
    SplitPath(lp, parentPath, name);
    if (name.empty()) {
        // A root or a dotted path: its content, then the folder by path.
        if (!DeleteFolderContent(folder, continueOnError)) return FALSE;
        if (::rmdir(lp.c_str()) != 0) return FailErrno(errno);
        return TRUE;
    }
    const Descriptor parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) return errno == ENOENT ? TRUE : FailErrno(errno);
    struct stat st;
    if (::fstatat(parent.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? TRUE : FailErrno(errno);
    if (S_ISLNK(st.st_mode)) return DeleteEntryAt(parent.Get(), name, st) ? TRUE : FALSE;
    if (!S_ISDIR(st.st_mode)) return FailWith(ERROR_DIRECTORY);
    return DeleteFolderAt(parent.Get(), name, "", 0, continueOnError) ? TRUE : FALSE;
}

BOOL CopyFolderTree(const char* source, const char* target)
{
    std::string from, to;
    if (!MapOrFail(source, from) || !MapOrFail(target, to)) return FALSE;
    const Descriptor src(::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!src) return FailWith(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
    const Descriptor dst(::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dst) return FailWith(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
    struct stat srcStatus, dstStatus;
    if (::fstat(src.Get(), &srcStatus) != 0 || ::fstat(dst.Get(), &dstStatus) != 0) return FailErrno(errno);
    if (LiesInside(dst.Get(), srcStatus)) return FailWith(ERROR_INVALID_PARAMETER);
    CopyWalk walk(dstStatus);
    walk.Writes(dst.Get());
    const bool copied = CopyContentAt(src.Get(), dst.Get(), false, "", 0, walk);
    // Everything committed goes to disk at once, also after a failure.
    const DWORD lastError = GetLastError();
    const int lastErrno = GetLastErrno();
    const DWORD flushed = walk.Flush();
    if (!copied) {
        // The source's file or folder that failed, named as the caller names the source.
        CString at = source;
        if (!walk.FailedAt().empty() && at.GetLength() > 0 && at[at.GetLength() - 1] != '\\' && at[at.GetLength() - 1] != '/')
            at += "\\";
        for (const char c : walk.FailedAt()) at += c == '/' ? '\\' : c;
        SetLastError(Win32ErrorWithErrno(lastError, lastErrno));
        SetFailureCause(at, DescribeSystemError(lastError));
        return FALSE;
    }
    return flushed == ERROR_SUCCESS ? TRUE : FailWith(flushed);
}

void FolderTreeTestHook::Set(Hook hook)
{
    MutexLock lock(g_hookLock);
    g_hook = std::move(hook);
}

void FolderTreeTestHook::Call(const std::string& relativePath)
{
    Hook hook;
    {
        MutexLock lock(g_hookLock);
        hook = g_hook;
    }
    if (hook) hook(relativePath);
}
