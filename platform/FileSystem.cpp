/*
 * Implements Win32-style file calls over Linux: each maps the caller's path with MapPath, runs
 * POSIX calls, and on failure sets the last error, mostly through Win32ErrorFromErrno, and returns
 * FALSE or a sentinel. Deleting or moving a regular file first asks IsFileHeldOpen, so one another
 * handle holds gives a sharing violation. CopyFile and the cross-device branch of MoveFile go
 * through a one-copy FileCopyBatch. Disk space can be overridden per drive letter for tests, in a
 * mutex-guarded map consulted before statvfs.
 */
#include "FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "FileCopyBatch.h"
#include "PathLook.h"
#include "PathMap.h"
#include "ShareLock.h"
#include "Win32Error.h"

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Letter of either case to 0 to 25, so 'c' and 'C' both give 2; anything else gives -1.
int DriveIndex(char drive)
{
    if (drive >= 'a' && drive <= 'z') return drive - 'a';
    if (drive >= 'A' && drive <= 'Z') return drive - 'A';
    return -1;
}

// lstat, so a link whose target is gone still counts as an existing name.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Maps or sets ERROR_PATH_NOT_FOUND and gives false.
bool MapOrFail(const char* path, std::string& out)
{
    bool refused = false;
    out = MapPath(path, &refused);
    if (refused) SetLastError(ERROR_PATH_NOT_FOUND);
    return !refused;
}

BOOL FailWith(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

BOOL FailErrno(int err, const std::string& path) { return FailWith(Win32ErrorFromErrno(err, path)); }

DWORD AttributesOf(const struct stat& st)
{
    // Read-only means no write bit for anyone: mode 0444 gives archive plus read-only, 0644
    // archive alone.
    DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & 0222) == 0) a |= FILE_ATTRIBUTE_READONLY;
    return a;
}

void FillInfo(const struct stat& st, const std::string& name, FileInfo& info)
{
    info.name = CString(Utf8ToPathText(name));
    info.attributes = AttributesOf(st);
    info.size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
    info.modifiedTime = static_cast<LONGLONG>(st.st_mtim.tv_sec);
    info.link = false;
}

// Status of path, a link's target's when it has one; false when missing.
bool StatusOf(const std::string& path, const std::string& name, FileInfo& info)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    const bool link = S_ISLNK(st.st_mode);
    // A link reports its target's details when the target can be stat'ed, else its own, and is
    // flagged as a link either way.
    if (link) {
        struct stat target;
        if (::stat(path.c_str(), &target) == 0) st = target;
    }
    FillInfo(st, name, info);
    info.link = link;
    return true;
}

// rename() that fails with EEXIST instead of replacing.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only errors saying the call is unsupported fall back, to an existence check and a plain
    // rename; any other failure keeps renameat2's errno.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    if (Exists(to)) { errno = EEXIST; return -1; }
    return ::rename(from.c_str(), to.c_str());
}

}  // namespace

namespace {

DWORD AttributesOfLinux(const std::string& lp)
{
    struct stat st;
    if (::stat(lp.c_str(), &st) != 0) {
        SetLastError(Win32ErrorFromErrno(errno, lp));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

}  // namespace

DWORD GetFileAttributes(const char* path)
{
    bool refused = false;
    PathLook look;
    // What the mapping saw lets the common case answer without a second stat.
    const std::string lp = MapPathLooking(path, &refused, &look);
    if (refused) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    // A folder of it that cannot be listed: not known to be missing.
    if (look.state == PathLook::unlisted) {
        SetLastError(Win32ErrorFromErrno(look.error, lp));
        return INVALID_FILE_ATTRIBUTES;
    }
    // What the mapping found there already, unless a link must be followed.
    if (look.state == PathLook::found && !S_ISLNK(look.st.st_mode)) return AttributesOf(look.st);
    return AttributesOfLinux(lp);
}

DWORD GetFileAttributesW(const WCHAR* path)
{
    bool refused = false;
    const std::string lp = MapPathW(path, &refused);
    if (refused) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    // Unlike the narrow version, always stats the mapped path.
    return AttributesOfLinux(lp);
}

BOOL SetFileAttributes(const char* path, DWORD attributes)
{
    std::string lp;
    if (!MapOrFail(path, lp)) return FALSE;
    struct stat st;
    if (::stat(lp.c_str(), &st) != 0) return FailErrno(errno, lp);
    mode_t mode = st.st_mode & 07777;
    // Read-only clears every write bit; clearing it adds only the owner's bit, and only when no
    // one could write: 0644 with read-only becomes 0444, 0444 without it becomes 0644, 0600 stays.
    if (attributes & FILE_ATTRIBUTE_READONLY) mode &= ~static_cast<mode_t>(0222);
    else if ((mode & 0222) == 0) mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && ::chmod(lp.c_str(), mode) != 0) return FailErrno(errno, lp);
    return TRUE;
}

BOOL PathFileExists(const char* path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

bool PathIsMissing(const char* path)
{
    if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD code = GetLastError();
    // Only not-found codes mean missing; denied access leaves existence unknown and gives false.
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

BOOL CreateDirectory(const char* path, const void* /*securityAttributes*/)
{
    std::string lp;
    if (!MapOrFail(path, lp)) return FALSE;
    // The mode is reduced by the umask. A missing parent gives ERROR_PATH_NOT_FOUND; a made folder
    // is recorded with FreshFolderScope.
    if (::mkdir(lp.c_str(), 0777) != 0) {
        if (errno == ENOENT) return FailWith(ERROR_PATH_NOT_FOUND);
        return FailErrno(errno, lp);
    }
    FreshFolderScope::Made(lp);
    return TRUE;
}

BOOL RemoveDirectory(const char* path)
{
    std::string lp;
    if (!MapOrFail(path, lp)) return FALSE;
    if (::rmdir(lp.c_str()) != 0) {
        // ENOTDIR on an existing name means the path is not a folder; EEXIST is one of rmdir's
        // not-empty errors, the other goes through Win32ErrorFromErrno.
        if (errno == ENOTDIR && Exists(lp)) return FailWith(ERROR_DIRECTORY);
        if (errno == EEXIST) return FailWith(ERROR_DIR_NOT_EMPTY);
        return FailErrno(errno, lp);
    }
    return TRUE;
}

BOOL DeleteFile(const char* path)
{
    std::string lp;
    if (!MapOrFail(path, lp)) return FALSE;
    struct stat st;
    if (::lstat(lp.c_str(), &st) != 0) return FailErrno(errno, lp);
    // Folders and read-only regular files give ERROR_ACCESS_DENIED; links and other kinds go
    // straight to unlink.
    if (S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    if (S_ISREG(st.st_mode)) {
        if ((st.st_mode & 0222) == 0) return FailWith(ERROR_ACCESS_DENIED);
        const int held = IsFileHeldOpen(lp);
        if (held < 0) return FailErrno(errno, lp);
        if (held) return FailWith(ERROR_SHARING_VIOLATION);
    }
    if (::unlink(lp.c_str()) != 0) return FailErrno(errno, lp);
    return TRUE;
}

BOOL MoveFile(const char* existing, const char* newName)
{
    std::string from, to;
    if (!MapOrFail(existing, from) || !MapOrFail(newName, to)) return FALSE;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return FailErrno(errno, from);
    if (S_ISREG(st.st_mode)) {
        const int held = IsFileHeldOpen(from);
        if (held < 0) return FailErrno(errno, from);
        if (held) return FailWith(ERROR_SHARING_VIOLATION);
    }
    if (to == from) {
        // Only the case of the name changes: the new name as written.
        std::string name = newName;
        while (!name.empty() && IsSep(name.back())) name.pop_back();
        // A colon counts as a separator, so "D:Name" gives "Name"; the leaf keeps its case and
        // joins the source's Linux parent.
        const size_t sep = name.find_last_of("\\/:");
        to = JoinLinuxPath(LinuxParentOf(from), PathTextToUtf8(sep == std::string::npos ? name : name.substr(sep + 1)));
        if (to == from) return TRUE;
        if (::rename(from.c_str(), to.c_str()) != 0) return FailErrno(errno, to);
        return TRUE;
    }
    if (RenameNoReplace(from, to) == 0) return TRUE;
    // An existing target is refused, not replaced. Across file systems only a regular file moves,
    // by a copy that refuses an existing target, then unlinking the source; if that unlink fails
    // the copy is removed and the source's error reported.
    if (errno == EEXIST) return FailWith(ERROR_ALREADY_EXISTS);
    if (errno != EXDEV) return FailErrno(errno, to);
    if (!S_ISREG(st.st_mode)) return FailWith(ERROR_NOT_SAME_DEVICE);
    // Another file system: copy, then remove the original.
    if (!CopyFile(existing, newName, TRUE)) return FALSE;
    if (::unlink(from.c_str()) != 0) {
        const int err = errno;
        ::unlink(to.c_str());
        return FailErrno(err, from);
    }
    return TRUE;
}

BOOL CopyFile(const char* existing, const char* newName, BOOL failIfExists)
{
    // FlushMode::each flushes the copy as it is made, before CopyFile returns.
    FileCopyBatch copy(FileCopyBatch::FlushMode::each);
    return copy.Copy(existing, newName, failIfExists);
}

UINT GetDriveType(const char* rootPath)
{
    std::string root;
    // No root means the current drive; otherwise the text must start with a letter and a colon.
    // The mapped root must exist as a folder, else DRIVE_NO_ROOT_DIR.
    if (!rootPath || !*rootPath) {
        const int k = CurrentDrive();
        UINT kind = DRIVE_UNKNOWN;
        if (k < 0 || !GetDriveMapping(static_cast<char>('A' + k), &root, &kind)) return DRIVE_NO_ROOT_DIR;
        return IsFolder(root) ? kind : DRIVE_NO_ROOT_DIR;
    }
    UINT kind = DRIVE_UNKNOWN;
    if (rootPath[1] != ':' || !GetDriveMapping(rootPath[0], &root, &kind)) return DRIVE_NO_ROOT_DIR;
    return IsFolder(root) ? kind : DRIVE_NO_ROOT_DIR;
}

bool GetFileStatus(const char* path, FileInfo& info)
{
    std::string lp;
    if (!MapOrFail(path, lp)) return false;
    // The last error comes from the errno of StatusOf's failed lstat.
    if (!StatusOf(lp, LinuxNameOf(lp), info)) {
        SetLastError(Win32ErrorFromErrno(errno, lp));
        return false;
    }
    return true;
}

bool FindFiles(const char* pattern, std::vector<FileInfo>& found)
{
    found.clear();
    const std::string text = pattern ? pattern : "";
    const size_t sep = text.find_last_of("\\/");
    size_t nameAt = sep == std::string::npos ? 0 : sep + 1;
    // The name starts after the last separator, or after "D:" when there is none: "C:*.txt" gives
    // folder text "C:" and name "*.txt". An empty name finds nothing.
    if (sep == std::string::npos && text.size() >= 2 && text[1] == ':') nameAt = 2;
    const std::string folderText = text.substr(0, nameAt);
    const std::u32string want = FoldName(PathTextToUtf8(text.substr(nameAt)));
    if (want.empty()) return FailWith(ERROR_FILE_NOT_FOUND) != FALSE;

    std::string folder = ".";
    if (!folderText.empty() && !MapOrFail(folderText.c_str(), folder)) return false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
        return false;
    }
    // A folder whose Windows form has three characters, such as "C:\", is a drive root, where "."
    // and ".." are left out.
    const bool driveRoot = UnmapPath(folder).GetLength() == 3;
    std::vector<std::pair<std::u32string, FileInfo>> hits;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name(e->d_name);
        if (driveRoot && (name == "." || name == "..")) continue;
        std::u32string folded = FoldName(name);
        if (!WildcardMatch(want, folded)) continue;
        FileInfo info;
        // An entry that vanishes before it can be stat'ed is skipped.
        if (!StatusOf(JoinLinuxPath(folder, name), name, info)) continue;
        hits.emplace_back(std::move(folded), std::move(info));
    }
    ::closedir(dir);
    // Sorted by folded name, so order does not depend on readdir.
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& h : hits) found.push_back(std::move(h.second));
    if (found.empty()) return FailWith(ERROR_FILE_NOT_FOUND) != FALSE;
    return true;
}

// --- Disk space -------------------------------------------------------------------

namespace {

struct TestSpace {
    ULONGLONG total;
    ULONGLONG free;
};

std::mutex& TestSpaceLock()
{
    static std::mutex lock;
    return lock;
}

std::map<int, TestSpace>& TestSpaces()
{
    // Keyed by drive index and shared by all threads under TestSpaceLock.
    static std::map<int, TestSpace> spaces;
    return spaces;
}

}  // namespace

void SetTestDiskSpace(char drive, ULONGLONG totalBytes, ULONGLONG freeBytes)
{
    const int k = DriveIndex(drive);
    if (k < 0) return;
    std::lock_guard<std::mutex> guard(TestSpaceLock());
    TestSpaces()[k] = TestSpace{totalBytes, freeBytes};
}

void ClearTestDiskSpace()
{
    std::lock_guard<std::mutex> guard(TestSpaceLock());
    TestSpaces().clear();
}

BOOL GetDiskFreeSpaceEx(const char* path, ULONGLONG* freeToCaller, ULONGLONG* totalBytes, ULONGLONG* totalFree)
{
    std::string lp;
    // k stays -1 for a path without a drive letter, such as a relative one, which always goes to
    // statvfs.
    int k = -1;
    if (!path || !*path) {
        // The root of the current drive.
        k = CurrentDrive();
        if (k < 0 || !GetDriveMapping(static_cast<char>('A' + k), &lp)) return FailWith(ERROR_PATH_NOT_FOUND);
    } else {
        if (path[1] == ':') k = DriveIndex(path[0]);
        // "D:" alone is the drive's root, not its current folder.
        const std::string text = path[1] == ':' && path[2] == '\0' ? std::string(path) + "\\" : std::string(path);
        if (!MapOrFail(text.c_str(), lp)) return FALSE;
    }
    // An override answers for its drive and gives its free figure both as the caller's and as the
    // total free.
    if (k >= 0) {
        std::lock_guard<std::mutex> guard(TestSpaceLock());
        const auto it = TestSpaces().find(k);
        if (it != TestSpaces().end()) {
            if (freeToCaller) *freeToCaller = it->second.free;
            if (totalBytes) *totalBytes = it->second.total;
            if (totalFree) *totalFree = it->second.free;
            return TRUE;
        }
    }
    struct statvfs vs;
    if (::statvfs(lp.c_str(), &vs) != 0) return FailErrno(errno, lp);
    // Sizes are block counts times the fragment size, or the block size when that is zero;
    // f_bavail leaves out space reserved for the superuser, f_bfree includes it.
    const ULONGLONG unit = vs.f_frsize ? vs.f_frsize : vs.f_bsize;
    if (freeToCaller) *freeToCaller = static_cast<ULONGLONG>(vs.f_bavail) * unit;
    if (totalBytes) *totalBytes = static_cast<ULONGLONG>(vs.f_blocks) * unit;
    if (totalFree) *totalFree = static_cast<ULONGLONG>(vs.f_bfree) * unit;
    return TRUE;
}
