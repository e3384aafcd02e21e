#include "SqliteVfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "FileFaults.h"
#include "Types.h"

namespace {

struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
    const char* name;    // SQLite's, valid while the file is open
    bool fileFaults;     // writes ask FileFaults
};

// The system's VFS, beneath both of ours (the one whose writes ask
// FileFaults has a pAppData).
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs* RealVfs(sqlite3_vfs*) { return g_real; }
sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int FaultClose(sqlite3_file* f)
{
    sqlite3_file* r = Real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int FaultRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), p, n, at); }
// The errno of this thread's last write, flush or truncation that failed:
// the cause of the error a call then answers (TakeSqliteIoErrno).
thread_local int t_ioErrno = 0;
// The last file whose write, flush, truncation, opening or removal failed on
// this thread, and why, until taken (TakeSqliteFileFault).
thread_local std::string t_faultFile;
thread_local int t_faultErrno = 0;
thread_local bool t_faultReadOnly = false;
void NoteFault(const char* name, int err, bool readOnly = false)
{
    t_ioErrno = err;
    t_faultErrno = err;
    t_faultFile = name ? name : "";
    t_faultReadOnly = readOnly;
}
int Noted(sqlite3_file* f, int rc)
{
    if (rc != SQLITE_OK) NoteFault(reinterpret_cast<FaultFile*>(f)->name, errno);
    return rc;
}

// The system's open as the real VFS calls it, and the errno of the first
// open that failed in this thread's current xOpen: SQLite tries again
// read-only, and that errno (ENOENT of a journal) is not the cause.
using OpenCall = int (*)(const char*, int, int);
OpenCall g_systemOpen = nullptr;
thread_local int t_openErrno = 0;
int NotingOpen(const char* path, int flags, int mode)
{
    const int fd = g_systemOpen(path, flags, mode);
    if (fd < 0 && !t_openErrno) t_openErrno = errno;
    return fd;
}

// SQLite flushes the folder of a journal it made, but keeps quiet when that
// flush fails: it is done here instead, at the same moment, and a failure is
// noted as the other ones are. The answer tells SQLite that the
// folder cannot be opened, which it takes as nothing to flush.
int FlushingDirectoryOpen(const char* path, int* fd)
{
    *fd = -1;
    std::string folder = path ? path : "";
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) NoteFault(folder.c_str(), errno);
    if (dir >= 0) ::close(dir);
    return SQLITE_CANTOPEN;
}

int FaultWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at)
{
    if (!reinterpret_cast<FaultFile*>(f)->fileFaults) return Noted(f, Real(f)->pMethods->xWrite(Real(f), p, n, at));
    const ULONGLONG allowed = FileFaults::Allow(static_cast<ULONGLONG>(n));
    if (allowed >= static_cast<ULONGLONG>(n)) return Noted(f, Real(f)->pMethods->xWrite(Real(f), p, n, at));
    if (allowed) Real(f)->pMethods->xWrite(Real(f), p, static_cast<int>(allowed), at);
    FileFaults::Refused();
    NoteFault(reinterpret_cast<FaultFile*>(f)->name, ENOSPC);
    return SQLITE_FULL;
}
int FaultTruncate(sqlite3_file* f, sqlite3_int64 n) { return Noted(f, Real(f)->pMethods->xTruncate(Real(f), n)); }
int FaultSync(sqlite3_file* f, int flags) { return Noted(f, Real(f)->pMethods->xSync(Real(f), flags)); }
int FaultFileSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
int FaultLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int FaultUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int FaultCheckReserved(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FaultFileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int FaultSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int FaultDevice(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int FaultShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    // Its first open's errno, as of a file (see NotingOpen).
    t_openErrno = 0;
    errno = 0;
    const int rc = Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    if (rc != SQLITE_OK) NoteFault(reinterpret_cast<FaultFile*>(f)->name, t_openErrno ? t_openErrno : errno);
    return rc;
}
int FaultShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void FaultShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int FaultShmUnmap(sqlite3_file* f, int drop) { return Real(f)->pMethods->xShmUnmap(Real(f), drop); }
int FaultFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
{
    return Real(f)->pMethods->xFetch(Real(f), at, n, out);
}
int FaultUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); }

const sqlite3_io_methods kFaultMethods = {
    3,           FaultClose,    FaultRead,     FaultWrite,    FaultTruncate,    FaultSync,
    FaultFileSize, FaultLock,   FaultUnlock,   FaultCheckReserved, FaultFileControl, FaultSectorSize,
    FaultDevice, FaultShmMap,   FaultShmLock,  FaultShmBarrier, FaultShmUnmap,  FaultFetch,
    FaultUnfetch,
};

int FaultOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    FaultFile* ff = reinterpret_cast<FaultFile*>(f);
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    ff->base.pMethods = nullptr;
    ff->name = name;
    ff->fileFaults = vfs->pAppData != nullptr;
    t_openErrno = 0;
    errno = 0;
    int opened = 0;
    const int rc = RealVfs(vfs)->xOpen(RealVfs(vfs), name, ff->real, flags, &opened);
    if (outFlags) *outFlags = opened;
    const int err = t_openErrno ? t_openErrno : errno;
    // Failed, or opened read-only after the read-write open failed.
    const bool readOnly = rc == SQLITE_OK && (flags & SQLITE_OPEN_READWRITE) && (opened & SQLITE_OPEN_READONLY);
    if ((rc != SQLITE_OK || readOnly) && err) NoteFault(name, err, rc == SQLITE_OK);
    // The system's files have all the methods of version 3.
    if (ff->real->pMethods && ff->real->pMethods->iVersion >= 3) ff->base.pMethods = &kFaultMethods;
    else if (ff->real->pMethods) {
        ff->real->pMethods->xClose(ff->real);
        ff->real->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    return rc;
}
int FaultDelete(sqlite3_vfs* v, const char* n, int sync)
{
    errno = 0;
    const int rc = RealVfs(v)->xDelete(RealVfs(v), n, sync);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_DELETE_NOENT && errno) NoteFault(n, errno);
    return rc;
}
int FaultAccess(sqlite3_vfs* v, const char* n, int flags, int* out)
{
    return RealVfs(v)->xAccess(RealVfs(v), n, flags, out);
}
int FaultFullPath(sqlite3_vfs* v, const char* n, int size, char* out)
{
    return RealVfs(v)->xFullPathname(RealVfs(v), n, size, out);
}
void* FaultDlOpen(sqlite3_vfs* v, const char* n) { return RealVfs(v)->xDlOpen(RealVfs(v), n); }
void FaultDlError(sqlite3_vfs* v, int n, char* out) { RealVfs(v)->xDlError(RealVfs(v), n, out); }
void (*FaultDlSym(sqlite3_vfs* v, void* h, const char* n))(void) { return RealVfs(v)->xDlSym(RealVfs(v), h, n); }
void FaultDlClose(sqlite3_vfs* v, void* h) { RealVfs(v)->xDlClose(RealVfs(v), h); }
int FaultRandomness(sqlite3_vfs* v, int n, char* out) { return RealVfs(v)->xRandomness(RealVfs(v), n, out); }
int FaultSleep(sqlite3_vfs* v, int us) { return RealVfs(v)->xSleep(RealVfs(v), us); }
int FaultCurrentTime(sqlite3_vfs* v, double* out) { return RealVfs(v)->xCurrentTime(RealVfs(v), out); }
int FaultLastError(sqlite3_vfs* v, int n, char* out) { return RealVfs(v)->xGetLastError(RealVfs(v), n, out); }
int FaultCurrentTime64(sqlite3_vfs* v, sqlite3_int64* out)
{
    return RealVfs(v)->xCurrentTimeInt64(RealVfs(v), out);
}

}  // namespace

const char* SqliteVfsName(bool fileFaults)
{
    static sqlite3_vfs vfs[2]{};
    static const bool registered = []() {
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        if (!real || real->iVersion < 2) return false;
        g_real = real;
        if (real->iVersion >= 3 && real->xGetSystemCall && real->xSetSystemCall) {
            g_systemOpen = reinterpret_cast<OpenCall>(real->xGetSystemCall(real, "open"));
            if (g_systemOpen) real->xSetSystemCall(real, "open", reinterpret_cast<sqlite3_syscall_ptr>(NotingOpen));
            real->xSetSystemCall(real, "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(FlushingDirectoryOpen));
        }
        static char faultsOn = 1;
        for (int i = 0; i < 2; ++i) {
            sqlite3_vfs& v = vfs[i];
            v.iVersion = 2;
            v.szOsFile = static_cast<int>(sizeof(FaultFile)) + real->szOsFile;
            v.mxPathname = real->mxPathname;
            v.zName = i ? "velmora-registry" : "velmora-noting";
            v.pAppData = i ? &faultsOn : nullptr;
            v.xOpen = FaultOpen;
            v.xDelete = FaultDelete;
            v.xAccess = FaultAccess;
            v.xFullPathname = FaultFullPath;
            v.xDlOpen = FaultDlOpen;
            v.xDlError = FaultDlError;
            v.xDlSym = FaultDlSym;
            v.xDlClose = FaultDlClose;
            v.xRandomness = FaultRandomness;
            v.xSleep = FaultSleep;
            v.xCurrentTime = FaultCurrentTime;
            v.xGetLastError = FaultLastError;
            v.xCurrentTimeInt64 = FaultCurrentTime64;
            if (sqlite3_vfs_register(&v, 0) != SQLITE_OK) return false;
        }
        return true;
    }();
    return registered ? vfs[fileFaults ? 1 : 0].zName : nullptr;
}

SqliteFileFault TakeSqliteFileFault()
{
    SqliteFileFault taken;
    taken.file.swap(t_faultFile);
    taken.error = t_faultErrno;
    taken.readOnly = t_faultReadOnly;
    t_faultErrno = 0;
    t_faultReadOnly = false;
    return taken;
}

int TakeSqliteIoErrno()
{
    const int err = t_ioErrno;
    t_ioErrno = 0;
    return err;
}
