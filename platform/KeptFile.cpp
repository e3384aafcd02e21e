/*
 * Saves a file as it stands so it can be put back later. Keep resolves links to the real target
 * and gives it a hidden sibling name, by hard link or, where links are refused, by copy, or
 * records that it did not exist. Restore returns the target to that state; Release, or the
 * destructor, drops the hidden name instead. Each Keep forgets any earlier one.
 */
#include "KeptFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include "AtomicFile.h"
#include "FileFaults.h"
#include "PathMap.h"
#include "Win32Error.h"

namespace {

// For /a/b.txt and a tag of 0000002a this gives /a/.b.txt.0000002a.old, in the same folder, so
// link and rename stay within one file system.
std::string HiddenName(const std::string& path)
{
    thread_local std::mt19937 gen{std::random_device{}()};
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(gen()));
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + "." + tag + ".old";
}

// Copies from (with its permission bits and times) to a new file to; errno on failure.
bool CopyTo(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (::fstat(in, &st) != 0) {
        const int err = errno;
        ::close(in);
        errno = err;
        return false;
    }
    // O_EXCL fails with EEXIST on a taken name, which Keep answers with another tag.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        errno = err;
        return false;
    }
    std::vector<char> buf(65536);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) ok = false;
            else done += w;
        }
        if (!ok) break;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // Times are copied and the data synced, so the copy stands in for the original.
    if (ok) ok = ::futimens(out, times) == 0 && ::fsync(out) == 0;
    const int err = errno;
    ::close(out);
    ::close(in);
    if (!ok) {
        ::unlink(to.c_str());
        errno = err;
    }
    return ok;
}

}  // namespace

KeptFile::~KeptFile() { Forget(); }

bool KeptFile::Keep(const char* path)
{
    Forget();
    bool refused = false;
    const std::string mapped = MapPath(path, &refused);
    if (refused || mapped.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    m_target = AtomicFile::FollowLinks(mapped);
    struct stat st;
    if (::lstat(m_target.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            SetLastError(Win32ErrorFromErrno(errno, m_target));
            return false;
        }
        // With no hidden name, Restore deletes whatever then exists at the target.
        m_active = true;  // kept as missing
        return true;
    }
    // Only EEXIST, a taken name, tries a fresh tag, up to 100 times; other failures end Keep.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string kept = HiddenName(m_target);
        if (::link(m_target.c_str(), kept.c_str()) == 0 ||
            ((errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK || errno == ENOSYS) && CopyTo(m_target, kept))) {
            m_kept = kept;
            m_active = true;
            return true;
        }
        if (errno != EEXIST) break;
    }
    SetLastError(Win32ErrorFromErrno(errno, m_target));
    return false;
}

bool KeptFile::Restore()
{
    if (!m_active) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!FileFaults::AllowRestore()) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    // A path still naming the kept file (never replaced) keeps it: rename
    // would leave both names.
    struct stat kept, target;
    const bool unchanged = !m_kept.empty() && ::lstat(m_kept.c_str(), &kept) == 0 &&
                           ::lstat(m_target.c_str(), &target) == 0 && kept.st_dev == target.st_dev &&
                           kept.st_ino == target.st_ino;
    // A target kept as missing is deleted, its absence counting as success; otherwise the hidden
    // name is renamed over the target.
    const bool ok = unchanged        ? true
                    : m_kept.empty() ? (::unlink(m_target.c_str()) == 0 || errno == ENOENT)
                                     : ::rename(m_kept.c_str(), m_target.c_str()) == 0;
    if (!ok) {
        SetLastError(Win32ErrorFromErrno(errno, m_target));
        return false;
    }
    // After a rename the hidden name is gone; when unchanged it is left for Forget to unlink, the
    // target keeping the content.
    if (!unchanged) m_kept.clear();
    Forget();
    return true;
}

void KeptFile::Forget() { (void)Release(); }

// Returns false, with the last error set and the leftover path in left when given, if the hidden
// name cannot be removed; the object is reset either way.
bool KeptFile::Release(std::string* left)
{
    bool removed = true;
    if (!m_kept.empty() && ::unlink(m_kept.c_str()) != 0 && errno != ENOENT) {
        SetLastError(Win32ErrorFromErrno(errno, m_kept));
        if (left) *left = m_kept;
        removed = false;
    }
    m_kept.clear();
    m_target.clear();
    m_active = false;
    return removed;
}
