/*
 * Turns a Linux errno into the Win32 error code it stands for and records the errno as that code's
 * cause through Win32ErrorWithErrno; ENOENT is split by whether the failing path's parent is an
 * existing folder.
 */
#include "Win32Error.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

// The code for any errno without its own case.
constexpr DWORD kErrorInvalidFunction = 1;

// Strips trailing slashes, takes what precedes the last slash ("." for a bare name, "/" for a
// top-level entry) and tells whether it exists as a directory. Example: "/a/b/" gives parent "/a".
bool ParentIsFolder(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st;
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DWORD MapErrno(int err, const std::string& linuxPath)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT:
        // ENOENT with a missing parent gives path not found, otherwise file not found; an empty
        // path always gives file not found.
        if (!linuxPath.empty() && !ParentIsFolder(linuxPath)) return ERROR_PATH_NOT_FOUND;
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EIO: return ERROR_READ_FAULT;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EAGAIN:
    case ENOLCK: return ERROR_LOCK_VIOLATION;
    case ESPIPE: return ERROR_SEEK_ON_DEVICE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return kErrorInvalidFunction;
    }
}

}  // namespace

DWORD Win32ErrorFromErrno(int err, const std::string& linuxPath)
{
    return Win32ErrorWithErrno(MapErrno(err, linuxPath), err);
}
