// A library preloaded into a program under test (LD_PRELOAD): it counts the
// program's opens, writes, truncations, links, renames, removals, folder
// makings and flushes on local files and folders, and fails one of them.
//   VELMORA_FAULT_AT=N       the N-th counted call (from 1) fails once
//   VELMORA_FAULT_ERRNO=E    its errno, a name (EIO, ENOSPC ...) or a number; EIO by default
//   VELMORA_FAULT_CALLS=K,.. the kinds counted (write, link, rename, mkdir, fsync,
//                            open, unlink, truncate); all by default
//   VELMORA_FAULT_UNDER=D:.. only calls on paths under these absolute folders
//                            are counted (a link or rename: either name); the
//                            folders and the paths are taken with their links
//                            resolved when a call is counted. Everywhere by default
//   VELMORA_FAULT_COUNT=FILE written at exit: the number of counted calls, then
//                            one line per call, "N kind path" ("old -> new" for
//                            a link or a rename; "fd N" where no path is known)
//   VELMORA_FAULT_PROGRAM=P  only a program of that file name is injected; the
//                            others (a wrapper such as xvfb-run, its shell)
//                            leave the variables to their children
// An open is open, openat, creat (and their 64-bit and checked forms), fopen
// and opendir of an existing regular file or folder, or of a new file it
// creates; a write is write, pwrite, writev, pwritev (and their 64-bit and v2
// forms), sendfile and copy_file_range into a regular file; a truncation is
// ftruncate and truncate; an unlink is unlink, unlinkat (a folder too), rmdir
// and remove; fsync is fsync, fdatasync and syncfs. Sockets, pipes,
// terminals, devices, memory files and what lies under /proc, /sys and /dev
// are not counted, nor the calls glibc makes inside itself (stdio's own
// writes, the loader's opens) or this library's own (its count file). The
// variables are dropped from the environment at start, and this library from
// LD_PRELOAD, so that children run as they would.
#undef _FORTIFY_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

namespace {

enum Kind { kWrite, kLink, kRename, kMkdir, kFsync, kOpen, kUnlink, kTruncate, kKinds };
const char* const kKindNames[kKinds] = {"write", "link", "rename", "mkdir", "fsync", "open", "unlink", "truncate"};
#define KIND_LIST "write, link, rename, mkdir, fsync, open, unlink, truncate"

constexpr int kMaxUnder = 16;

struct Settings {
    bool active = false;
    unsigned kinds = (1u << kKinds) - 1;
    unsigned long long failAt = 0;  // 0: none
    int error = EIO;
    char countFile[PATH_MAX] = {};
    int underCount = 0;  // 0: everywhere
    char under[kMaxUnder][PATH_MAX] = {};
    pid_t pid = 0;
};
Settings g_settings;

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
unsigned long long g_calls = 0;  // guarded by g_lock
char* g_log = nullptr;           // the lines of the calls, guarded by g_lock
size_t g_logSize = 0;
size_t g_logCapacity = 0;
std::atomic<bool> g_reported{false};

template <typename F>
F Real(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

#define REAL(name) \
    static const auto real = Real<decltype(&::name)>(#name)

ssize_t RealWrite(int fd, const void* data, size_t size)
{
    REAL(write);
    return real(fd, data, size);
}

// Writes all of text to fd, bypassing the counting.
void WriteAll(int fd, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t n = RealWrite(fd, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

[[noreturn]] void Refuse(const char* what, const char* value)
{
    char line[512];
    const int n = snprintf(line, sizeof line, "faultinject: %s: %s\n", what, value);
    WriteAll(2, line, n > 0 ? static_cast<size_t>(n) : 0);
    _exit(125);
}

struct ErrnoName {
    const char* name;
    int value;
};
const ErrnoName kErrnos[] = {
    {"EIO", EIO},       {"ENOSPC", ENOSPC},         {"EDQUOT", EDQUOT},   {"EROFS", EROFS},
    {"EACCES", EACCES}, {"EPERM", EPERM},           {"EEXIST", EEXIST},   {"ENOENT", ENOENT},
    {"EXDEV", EXDEV},   {"EMLINK", EMLINK},         {"EFBIG", EFBIG},     {"EINTR", EINTR},
    {"ENOTDIR", ENOTDIR}, {"EISDIR", EISDIR},       {"EBUSY", EBUSY},     {"ENOMEM", ENOMEM},
    {"EINVAL", EINVAL}, {"EBADF", EBADF},           {"ENAMETOOLONG", ENAMETOOLONG},
    {"ENOTEMPTY", ENOTEMPTY}, {"ELOOP", ELOOP},     {"EAGAIN", EAGAIN},   {"ENOTSUP", ENOTSUP},
    {"ETXTBSY", ETXTBSY}, {"EMFILE", EMFILE},       {"ENFILE", ENFILE},
};

int ParseErrno(const char* text)
{
    for (const ErrnoName& e : kErrnos)
        if (strcmp(text, e.name) == 0) return e.value;
    char* end = nullptr;
    const long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > 4095) Refuse("unknown VELMORA_FAULT_ERRNO", text);
    return static_cast<int>(value);
}

unsigned ParseKinds(const char* text)
{
    unsigned kinds = 0;
    const char* at = text;
    while (*at != '\0') {
        const char* end = strchr(at, ',');
        const size_t length = end ? static_cast<size_t>(end - at) : strlen(at);
        int found = -1;
        for (int k = 0; k < kKinds; ++k)
            if (strlen(kKindNames[k]) == length && strncmp(at, kKindNames[k], length) == 0) found = k;
        if (found < 0 && length > 0) Refuse("unknown kind in VELMORA_FAULT_CALLS (" KIND_LIST ")", text);
        if (found >= 0) kinds |= 1u << found;
        at += length;
        if (*at == ',') ++at;
    }
    return kinds;
}

// The folders of VELMORA_FAULT_UNDER into s, each absolute, a trailing slash
// left out.
void ParseUnder(const char* text, Settings& s)
{
    const char* at = text;
    while (*at != '\0') {
        const size_t length = strcspn(at, ":");
        if (length > 0) {
            if (at[0] != '/') Refuse("VELMORA_FAULT_UNDER holds a folder that is not absolute", text);
            if (length >= PATH_MAX) Refuse("VELMORA_FAULT_UNDER holds a folder too long", text);
            if (s.underCount == kMaxUnder) Refuse("VELMORA_FAULT_UNDER holds more than 16 folders", text);
            char* folder = s.under[s.underCount++];
            memcpy(folder, at, length);
            folder[length] = '\0';
            for (size_t n = length; n > 1 && folder[n - 1] == '/'; --n) folder[n - 1] = '\0';
        }
        at += length;
        if (*at == ':') ++at;
    }
    if (s.underCount == 0) Refuse("VELMORA_FAULT_UNDER names no folder", text);
}

// Drops this library from LD_PRELOAD (entries apart by colons or blanks).
void DropFromPreload()
{
    const char* preload = getenv("LD_PRELOAD");
    Dl_info self;
    if (preload == nullptr || ::dladdr(reinterpret_cast<void*>(&DropFromPreload), &self) == 0 || !self.dli_fname)
        return;
    char ours[4096];
    if (!realpath(self.dli_fname, ours)) return;
    char kept[8192] = {};
    size_t used = 0;
    const char* at = preload;
    while (*at != '\0') {
        const size_t length = strcspn(at, ": ");
        char entry[4096];
        char resolved[4096];
        if (length > 0 && length < sizeof entry) {
            memcpy(entry, at, length);
            entry[length] = '\0';
            const bool mine = realpath(entry, resolved) && strcmp(resolved, ours) == 0;
            if (!mine && used + length + 2 < sizeof kept) {
                if (used > 0) kept[used++] = ':';
                memcpy(kept + used, entry, length);
                used += length;
            }
        }
        at += length;
        if (*at != '\0') ++at;
    }
    if (used == 0)
        unsetenv("LD_PRELOAD");
    else
        setenv("LD_PRELOAD", kept, 1);
}

// The file name of this process's program.
bool ProgramIs(const char* name)
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    const char* slash = strrchr(path, '/');
    return strcmp(slash ? slash + 1 : path, name) == 0;
}

__attribute__((constructor)) void Start()
{
    const char* program = getenv("VELMORA_FAULT_PROGRAM");
    if (program && *program && !ProgramIs(program)) return;
    const char* at = getenv("VELMORA_FAULT_AT");
    const char* error = getenv("VELMORA_FAULT_ERRNO");
    const char* calls = getenv("VELMORA_FAULT_CALLS");
    const char* count = getenv("VELMORA_FAULT_COUNT");
    const char* under = getenv("VELMORA_FAULT_UNDER");
    static Settings s;  // large: not on the stack
    if (at && *at) {
        char* end = nullptr;
        s.failAt = strtoull(at, &end, 10);
        if (*end != '\0' || s.failAt == 0) Refuse("VELMORA_FAULT_AT is no call number (1 or more)", at);
    }
    if (error && *error) s.error = ParseErrno(error);
    if (calls && *calls) s.kinds = ParseKinds(calls);
    if (under && *under) ParseUnder(under, s);
    if (count && *count) {
        // Kept absolute: the program may change its folder.
        if (count[0] != '/') {
            if (!getcwd(s.countFile, sizeof s.countFile)) Refuse("cannot read the working folder for", count);
            strncat(s.countFile, "/", sizeof s.countFile - strlen(s.countFile) - 1);
        }
        strncat(s.countFile, count, sizeof s.countFile - strlen(s.countFile) - 1);
    }
    s.active = s.failAt != 0 || s.countFile[0] != '\0';
    s.pid = getpid();
    unsetenv("VELMORA_FAULT_AT");
    unsetenv("VELMORA_FAULT_ERRNO");
    unsetenv("VELMORA_FAULT_CALLS");
    unsetenv("VELMORA_FAULT_COUNT");
    unsetenv("VELMORA_FAULT_UNDER");
    unsetenv("VELMORA_FAULT_PROGRAM");
    DropFromPreload();
    g_settings = s;
}

void Report()
{
    if (!g_settings.active || g_settings.countFile[0] == '\0' || getpid() != g_settings.pid) return;
    if (g_reported.exchange(true)) return;
    pthread_mutex_lock(&g_lock);
    static const auto realOpen = Real<int (*)(const char*, int, ...)>("open");
    const int fd = realOpen(g_settings.countFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        char first[32];
        const int n = snprintf(first, sizeof first, "%llu\n", g_calls);
        WriteAll(fd, first, static_cast<size_t>(n));
        if (g_log) WriteAll(fd, g_log, g_logSize);
        ::close(fd);
    }
    pthread_mutex_unlock(&g_lock);
}

__attribute__((destructor)) void Stop()
{
    Report();
}

// Appends text to the log (g_lock held); memory from mmap, not the
// program's allocator.
void Log(const char* text, size_t size)
{
    if (g_logSize + size > g_logCapacity) {
        size_t capacity = g_logCapacity ? g_logCapacity : 1 << 16;
        while (capacity < g_logSize + size) capacity *= 2;
        void* grown = g_log ? ::mremap(g_log, g_logCapacity, capacity, MREMAP_MAYMOVE)
                            : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown == MAP_FAILED) return;
        g_log = static_cast<char*>(grown);
        g_logCapacity = capacity;
    }
    memcpy(g_log + g_logSize, text, size);
    g_logSize += size;
}

// Whether this process counts calls of kind.
bool Counting(Kind kind)
{
    return g_settings.active && (g_settings.kinds & (1u << kind)) && getpid() == g_settings.pid;
}

// The path of an open descriptor into out; false when unknown.
bool PathOfFd(int fd, char* out, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, out, size - 1);
    if (n <= 0) return false;
    out[n] = '\0';
    return true;
}

// Whether path lies in folder (or is it); both absolute.
bool Within(const char* path, const char* folder)
{
    const size_t n = strlen(folder);
    if (n == 1 && folder[0] == '/') return path[0] == '/';
    return strncmp(path, folder, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

// What the kernel keeps in memory or makes up: not a local file.
bool Virtual(const char* path)
{
    return strncmp(path, "/memfd:", 7) == 0 || Within(path, "/proc") || Within(path, "/sys") || Within(path, "/dev");
}

// An absolute path with its links resolved into out (PATH_MAX): the longest
// part that exists as realpath gives it, the rest as written; its last name
// is not followed (a link removed or renamed is that link).
bool Resolve(const char* path, char* out)
{
    if (path[0] != '/') return false;
    char copy[PATH_MAX];
    if (snprintf(copy, sizeof copy, "%s", path) >= static_cast<int>(sizeof copy)) return false;
    size_t length = strlen(copy);
    while (length > 1 && copy[length - 1] == '/') copy[--length] = '\0';
    // Cut names off the end until what is left resolves.
    size_t cut = length;
    for (;;) {
        char* slash = nullptr;
        for (size_t i = cut; i > 0; --i)
            if (copy[i - 1] == '/') {
                slash = copy + i - 1;
                break;
            }
        if (slash == nullptr) return false;
        const char kept = *slash;
        *slash = '\0';
        char resolved[PATH_MAX];
        const bool found = realpath(slash == copy ? "/" : copy, resolved) != nullptr;
        *slash = kept;
        if (found) {
            const char* rest = slash;  // "/name..." or "/" at the root
            const size_t base = strcmp(resolved, "/") == 0 ? 0 : strlen(resolved);
            if (base + strlen(rest) >= PATH_MAX) return false;
            memcpy(out, resolved, base);
            strcpy(out + base, rest[1] == '\0' ? "" : rest);
            if (out[0] == '\0') strcpy(out, "/");
            return true;
        }
        cut = static_cast<size_t>(slash - copy);
        if (cut == 0) return false;
    }
}

// Whether a call on path (absolute, as described) is within the limit.
bool Allowed(const char* path)
{
    if (g_settings.underCount == 0) return true;
    char resolved[PATH_MAX];
    if (!Resolve(path, resolved)) return false;
    for (int i = 0; i < g_settings.underCount; ++i) {
        char folder[PATH_MAX];
        const char* limit = realpath(g_settings.under[i], folder) ? folder : g_settings.under[i];
        if (Within(resolved, limit)) return true;
    }
    return false;
}

// A descriptor of a local file or folder: a regular file (not one in memory)
// or a folder.
bool LocalFd(int fd, char* path, size_t size)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
    if (!PathOfFd(fd, path, size)) {
        snprintf(path, size, "fd %d", fd);
        return g_settings.underCount == 0;
    }
    return !Virtual(path);
}

// The path named by (folder, name) of an *at call, as well as it can be told.
void DescribeAt(int folder, const char* name, char* out, size_t size)
{
    if (name == nullptr) name = "";
    if (name[0] == '/') {
        snprintf(out, size, "%s", name);
        return;
    }
    char base[4096];
    bool known;
    if (folder == AT_FDCWD)
        known = getcwd(base, sizeof base) != nullptr;
    else
        known = PathOfFd(folder, base, sizeof base);
    if (!known) snprintf(base, sizeof base, "fd %d", folder);
    if (name[0] == '\0')
        snprintf(out, size, "%s", base);
    else
        snprintf(out, size, "%s/%s", base, name);
}

// Counts a call of kind on what and answers whether it is the one to fail.
bool Fails(Kind kind, const char* what)
{
    pthread_mutex_lock(&g_lock);
    const unsigned long long n = ++g_calls;
    char line[2 * PATH_MAX + 64];
    const int length = snprintf(line, sizeof line, "%llu %s %s\n", n, kKindNames[kind], what);
    if (length > 0) Log(line, static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1);
    pthread_mutex_unlock(&g_lock);
    return n == g_settings.failAt;
}

bool FailsOnFd(Kind kind, int fd)
{
    if (!Counting(kind)) return false;
    char path[PATH_MAX];
    if (!LocalFd(fd, path, sizeof path)) return false;
    if (path[0] == '/' && !Allowed(path)) return false;
    return Fails(kind, path);
}

bool FailsOnPath(Kind kind, int folder, const char* name)
{
    if (!Counting(kind)) return false;
    char path[PATH_MAX];
    DescribeAt(folder, name, path, sizeof path);
    if (!Allowed(path)) return false;
    return Fails(kind, path);
}

bool FailsOnPaths(Kind kind, int oldFolder, const char* oldName, int newFolder, const char* newName)
{
    if (!Counting(kind)) return false;
    char from[PATH_MAX];
    char to[PATH_MAX];
    DescribeAt(oldFolder, oldName, from, sizeof from);
    DescribeAt(newFolder, newName, to, sizeof to);
    if (!Allowed(from) && !Allowed(to)) return false;
    char what[2 * PATH_MAX + 8];
    snprintf(what, sizeof what, "%s -> %s", from, to);
    return Fails(kind, what);
}

// An open of (folder, name) with flags: counted when it names a local
// regular file or folder, or a file it creates.
bool FailsOnOpen(int folder, const char* name, int flags)
{
    if (!Counting(kOpen) || name == nullptr) return false;
    struct stat st;
    if (::fstatat(folder, name, &st, (flags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0) == 0) {
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    } else if (!(errno == ENOENT && (flags & O_CREAT))) {
        return false;
    }
    char path[PATH_MAX];
    DescribeAt(folder, name, path, sizeof path);
    char resolved[PATH_MAX];
    if (Virtual(path) || (Resolve(path, resolved) && Virtual(resolved))) return false;
    if (!Allowed(path)) return false;
    return Fails(kOpen, path);
}

// The open flags of an fopen mode, as far as counting needs them.
int FlagsOfMode(const char* mode)
{
    return mode && (mode[0] == 'w' || mode[0] == 'a') ? O_CREAT : 0;
}

// The mode argument of an open that creates.
bool TakesMode(int flags)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

int Failed()
{
    errno = g_settings.error;
    return -1;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int open(const char* path, int flags, ...)
{
    static const auto real = Real<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (FailsOnOpen(AT_FDCWD, path, flags)) return Failed();
    return real(path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...)
{
    static const auto real = Real<int (*)(const char*, int, ...)>("open64");
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (FailsOnOpen(AT_FDCWD, path, flags)) return Failed();
    return real(path, flags, mode);
}

__attribute__((visibility("default"))) int openat(int folder, const char* path, int flags, ...)
{
    static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (FailsOnOpen(folder, path, flags)) return Failed();
    return real(folder, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int folder, const char* path, int flags, ...)
{
    static const auto real = Real<int (*)(int, const char*, int, ...)>("openat64");
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (FailsOnOpen(folder, path, flags)) return Failed();
    return real(folder, path, flags, mode);
}

// The checked forms a program built with _FORTIFY_SOURCE calls.
__attribute__((visibility("default"))) int __open_2(const char* path, int flags)
{
    static const auto real = Real<int (*)(const char*, int)>("__open_2");
    if (FailsOnOpen(AT_FDCWD, path, flags)) return Failed();
    return real(path, flags);
}

__attribute__((visibility("default"))) int __open64_2(const char* path, int flags)
{
    static const auto real = Real<int (*)(const char*, int)>("__open64_2");
    if (FailsOnOpen(AT_FDCWD, path, flags)) return Failed();
    return real(path, flags);
}

__attribute__((visibility("default"))) int __openat_2(int folder, const char* path, int flags)
{
    static const auto real = Real<int (*)(int, const char*, int)>("__openat_2");
    if (FailsOnOpen(folder, path, flags)) return Failed();
    return real(folder, path, flags);
}

__attribute__((visibility("default"))) int __openat64_2(int folder, const char* path, int flags)
{
    static const auto real = Real<int (*)(int, const char*, int)>("__openat64_2");
    if (FailsOnOpen(folder, path, flags)) return Failed();
    return real(folder, path, flags);
}

__attribute__((visibility("default"))) int creat(const char* path, mode_t mode)
{
    REAL(creat);
    if (FailsOnOpen(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC)) return Failed();
    return real(path, mode);
}

__attribute__((visibility("default"))) int creat64(const char* path, mode_t mode)
{
    REAL(creat64);
    if (FailsOnOpen(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC)) return Failed();
    return real(path, mode);
}

// glibc's fopen and opendir open inside the library, not through open.
__attribute__((visibility("default"))) FILE* fopen(const char* path, const char* mode)
{
    REAL(fopen);
    if (FailsOnOpen(AT_FDCWD, path, FlagsOfMode(mode))) {
        Failed();
        return nullptr;
    }
    return real(path, mode);
}

__attribute__((visibility("default"))) FILE* fopen64(const char* path, const char* mode)
{
    REAL(fopen64);
    if (FailsOnOpen(AT_FDCWD, path, FlagsOfMode(mode))) {
        Failed();
        return nullptr;
    }
    return real(path, mode);
}

__attribute__((visibility("default"))) DIR* opendir(const char* path)
{
    REAL(opendir);
    if (FailsOnOpen(AT_FDCWD, path, O_RDONLY | O_DIRECTORY)) {
        Failed();
        return nullptr;
    }
    return real(path);
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void* data, size_t size)
{
    if (FailsOnFd(kWrite, fd)) return Failed();
    return RealWrite(fd, data, size);
}

__attribute__((visibility("default"))) ssize_t pwrite(int fd, const void* data, size_t size, off_t at)
{
    REAL(pwrite);
    if (FailsOnFd(kWrite, fd)) return Failed();
    return real(fd, data, size, at);
}

__attribute__((visibility("default"))) ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at)
{
    REAL(pwrite64);
    if (FailsOnFd(kWrite, fd)) return Failed();
    return real(fd, data, size, at);
}

__attribute__((visibility("default"))) ssize_t writev(int fd, const struct iovec* parts, int count)
{
    REAL(writev);
    if (FailsOnFd(kWrite, fd)) return Failed();
    return real(fd, parts, count);
}

__attribute__((visibility("default"))) ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t at)
{
    REAL(pwritev);
    if (FailsOnFd(kWrite, fd)) return Failed();
    return real(fd, parts, count, at);
}

__attribute__((visibility("default"))) ssize_t pwritev64(int fd, const struct iovec* parts, int count, off64_t at)
{
    REAL(pwritev64);
    if (FailsOnFd(kWrite, fd)) return Failed();
    return real(fd, parts, count, at);
}

__attribute__((visibility("default"))) ssize_t pwritev2(int fd, const struct iovec* parts, int count, off_t at,
                                                        int flags)
{
    REAL(pwritev2);
    if (FailsOnFd(kWrite, fd)) return Failed();
    return real(fd, parts, count, at, flags);
}

__attribute__((visibility("default"))) ssize_t pwritev64v2(int fd, const struct iovec* parts, int count,
                                                           off64_t at, int flags)
{
    REAL(pwritev64v2);
    if (FailsOnFd(kWrite, fd)) return Failed();
    return real(fd, parts, count, at, flags);
}

__attribute__((visibility("default"))) ssize_t sendfile(int out, int in, off_t* at, size_t count)
{
    REAL(sendfile);
    if (FailsOnFd(kWrite, out)) return Failed();
    return real(out, in, at, count);
}

__attribute__((visibility("default"))) ssize_t sendfile64(int out, int in, off64_t* at, size_t count)
{
    REAL(sendfile64);
    if (FailsOnFd(kWrite, out)) return Failed();
    return real(out, in, at, count);
}

__attribute__((visibility("default"))) ssize_t copy_file_range(int in, off64_t* inAt, int out, off64_t* outAt,
                                                               size_t count, unsigned flags)
{
    REAL(copy_file_range);
    if (FailsOnFd(kWrite, out)) return Failed();
    return real(in, inAt, out, outAt, count, flags);
}

__attribute__((visibility("default"))) int link(const char* from, const char* to)
{
    REAL(link);
    if (FailsOnPaths(kLink, AT_FDCWD, from, AT_FDCWD, to)) return Failed();
    return real(from, to);
}

__attribute__((visibility("default"))) int linkat(int fromFolder, const char* from, int toFolder, const char* to,
                                                  int flags)
{
    REAL(linkat);
    if (FailsOnPaths(kLink, fromFolder, from, toFolder, to)) return Failed();
    return real(fromFolder, from, toFolder, to, flags);
}

__attribute__((visibility("default"))) int rename(const char* from, const char* to)
{
    REAL(rename);
    if (FailsOnPaths(kRename, AT_FDCWD, from, AT_FDCWD, to)) return Failed();
    return real(from, to);
}

__attribute__((visibility("default"))) int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    REAL(renameat);
    if (FailsOnPaths(kRename, fromFolder, from, toFolder, to)) return Failed();
    return real(fromFolder, from, toFolder, to);
}

__attribute__((visibility("default"))) int renameat2(int fromFolder, const char* from, int toFolder,
                                                     const char* to, unsigned flags)
{
    REAL(renameat2);
    if (FailsOnPaths(kRename, fromFolder, from, toFolder, to)) return Failed();
    return real(fromFolder, from, toFolder, to, flags);
}

__attribute__((visibility("default"))) int mkdir(const char* path, mode_t mode)
{
    REAL(mkdir);
    if (FailsOnPath(kMkdir, AT_FDCWD, path)) return Failed();
    return real(path, mode);
}

__attribute__((visibility("default"))) int mkdirat(int folder, const char* path, mode_t mode)
{
    REAL(mkdirat);
    if (FailsOnPath(kMkdir, folder, path)) return Failed();
    return real(folder, path, mode);
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    REAL(fsync);
    if (FailsOnFd(kFsync, fd)) return Failed();
    return real(fd);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    REAL(fdatasync);
    if (FailsOnFd(kFsync, fd)) return Failed();
    return real(fd);
}

__attribute__((visibility("default"))) int syncfs(int fd)
{
    REAL(syncfs);
    if (FailsOnFd(kFsync, fd)) return Failed();
    return real(fd);
}

__attribute__((visibility("default"))) int ftruncate(int fd, off_t length)
{
    REAL(ftruncate);
    if (FailsOnFd(kTruncate, fd)) return Failed();
    return real(fd, length);
}

__attribute__((visibility("default"))) int ftruncate64(int fd, off64_t length)
{
    REAL(ftruncate64);
    if (FailsOnFd(kTruncate, fd)) return Failed();
    return real(fd, length);
}

__attribute__((visibility("default"))) int truncate(const char* path, off_t length)
{
    REAL(truncate);
    if (FailsOnPath(kTruncate, AT_FDCWD, path)) return Failed();
    return real(path, length);
}

__attribute__((visibility("default"))) int truncate64(const char* path, off64_t length)
{
    REAL(truncate64);
    if (FailsOnPath(kTruncate, AT_FDCWD, path)) return Failed();
    return real(path, length);
}

__attribute__((visibility("default"))) int unlink(const char* path)
{
    REAL(unlink);
    if (FailsOnPath(kUnlink, AT_FDCWD, path)) return Failed();
    return real(path);
}

__attribute__((visibility("default"))) int unlinkat(int folder, const char* path, int flags)
{
    REAL(unlinkat);
    if (FailsOnPath(kUnlink, folder, path)) return Failed();
    return real(folder, path, flags);
}

__attribute__((visibility("default"))) int rmdir(const char* path)
{
    REAL(rmdir);
    if (FailsOnPath(kUnlink, AT_FDCWD, path)) return Failed();
    return real(path);
}

// glibc's remove unlinks inside the library.
__attribute__((visibility("default"))) int remove(const char* path)
{
    REAL(remove);
    if (FailsOnPath(kUnlink, AT_FDCWD, path)) return Failed();
    return real(path);
}

// A process that ends without its destructors still leaves its count.
__attribute__((visibility("default"))) void _exit(int status)
{
    Report();
    static const auto real = Real<void (*)(int)>("_exit");
    real(status);
    __builtin_unreachable();
}

__attribute__((visibility("default"))) void _Exit(int status)
{
    Report();
    static const auto real = Real<void (*)(int)>("_Exit");
    real(status);
    __builtin_unreachable();
}

}  // extern "C"
