#include "CSaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "KeptFile.h"
#include "PathLook.h"
#include "PathMap.h"
#include "Win32Error.h"

CSaveFile::CSaveFile() = default;

CSaveFile::CSaveFile(const char* path, UINT openFlags)
{
    CFileException error;
    if (!CSaveFile::Open(path, openFlags, &error)) throw error;
}

CSaveFile::~CSaveFile() { Discard(); }

void CSaveFile::Discard()
{
    // The descriptor is the writer's.
    m_fd = -1;
    m_save.Discard();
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
    PathLook look;  // what the mapping saw of the target: no second look
    const std::string mapped = MapPathLooking(path, &refused, &look);
    if (refused) return fail(ERROR_PATH_NOT_FOUND);
    const UINT access = openFlags & 3;
    if (access == 3) return fail(ERROR_INVALID_PARAMETER);

    const DWORD begun = m_save.Begin(mapped, (openFlags & modeCreate) != 0, access != modeWrite, look);
    if (begun != ERROR_SUCCESS) return fail(begun);
    m_fd = m_save.Descriptor();
    m_nOpenFlags = openFlags;
    SetFilePath(path);
    const int old = m_save.TargetDescriptor();
    const bool keep = !(openFlags & modeCreate) || (openFlags & modeNoTruncate);
    if (old < 0 || !keep) return TRUE;
    // The old content, so that bytes beyond what is rewritten stay as they were.
    std::vector<char> buf(65536);
    try {
        for (;;) {
            const ssize_t n = ::read(old, buf.data(), buf.size());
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
    const DWORD failure = m_failure;
    const DWORD committed = failure != 0 ? failure : m_save.Commit(failIfExists);
    Discard();
    if (committed != ERROR_SUCCESS) ThrowOsError(committed, name);
}

void CSaveFile::CommitChanged()
{
    if (!IsOpen() || !SameAsTarget()) return Commit();
    KeepTarget();
}

void CSaveFile::KeepTarget()
{
    if (!IsOpen()) return;
    const CString name = m_strFileName;
    const DWORD kept = m_save.KeepTarget();
    Discard();
    if (kept != ERROR_SUCCESS) ThrowOsError(kept, name);
}

DWORD CSaveFile::PrepareCommit()
{
    if (!IsOpen()) return ERROR_INVALID_HANDLE;
    const DWORD prepared = m_failure != 0 ? m_failure : m_save.PrepareCommit();
    if (prepared != ERROR_SUCCESS) {
        Discard();
        return prepared;
    }
    m_fd = m_save.Descriptor();
    return ERROR_SUCCESS;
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

namespace {

// Takes the flushes of the commits of one CommitTogether, whose files are
// synced before any is renamed: each folder is flushed once, after the last
// rename.
class FolderFlushes : public AtomicFile::FlushSink {
public:
    FolderFlushes() : m_previous(AtomicFile::SetThreadFlushSink(this)) {}
    ~FolderFlushes()
    {
        AtomicFile::SetThreadFlushSink(m_previous);
        for (const Folder& f : m_folders) ::close(f.fd);
    }
    FolderFlushes(const FolderFlushes&) = delete;
    FolderFlushes& operator=(const FolderFlushes&) = delete;

    // The save whose commits come next.
    void SetCurrent(size_t index) { m_current = index; }
    bool TakeFlush(int folderFd) override
    {
        struct stat st;
        if (::fstat(folderFd, &st) != 0) return false;
        for (const Folder& f : m_folders)
            if (f.device == st.st_dev && f.inode == st.st_ino) return true;
        const int own = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
        if (own < 0) return false;
        m_folders.push_back({st.st_dev, st.st_ino, own, m_current});
        return true;
    }
    // As a single commit does: the names are in place whatever this answers.
    // ERROR_SUCCESS, or the error of the first folder that failed, with
    // *failed the first save in it.
    DWORD Flush(size_t* failed) const
    {
        DWORD result = ERROR_SUCCESS;
        for (const Folder& f : m_folders) {
            if (::fsync(f.fd) == 0 || result != ERROR_SUCCESS) continue;
            result = errno == EIO ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(errno);
            *failed = f.save;
        }
        return result;
    }

private:
    struct Folder {
        dev_t device;
        ino_t inode;
        int fd;
        size_t save;  // the first save in it
    };
    size_t m_current = 0;
    AtomicFile::FlushSink* m_previous;
    std::vector<Folder> m_folders;
};

}  // namespace

bool CommitTogether(CSaveFile* const* saves, size_t count, CommitFailure* failure)
{
    CommitFailure ignored;
    CommitFailure& told = failure ? *failure : ignored;
    told = CommitFailure();
    auto fail = [&](size_t at, DWORD code) {
        for (size_t i = 0; i < count; ++i) saves[i]->Abort();
        told.failed = at;
        SetLastError(code);
        return false;
    };
    for (size_t i = 0; i < count; ++i) {
        if (!saves[i]->IsOpen()) return fail(i, ERROR_INVALID_HANDLE);
    }
    // A target whose new bytes are the ones it holds stays as it is.
    std::vector<bool> same(count);
    for (size_t i = 0; i < count; ++i) same[i] = saves[i]->SameAsTarget();
    // The last save needs no kept file: when it fails, its target is as it was.
    std::vector<std::unique_ptr<KeptFile>> kept(count);
    for (size_t i = 0; i + 1 < count; ++i) {
        if (same[i]) continue;
        kept[i] = std::make_unique<KeptFile>();
        if (!kept[i]->Keep(saves[i]->GetFilePath())) return fail(i, GetLastError());
    }
    // Written all, then synced all (their writes started together, then
    // waited for), then renamed all, then each folder flushed once: one wait
    // for the disk rather than two per file.
    for (size_t i = 0; i < count; ++i) {
        if (same[i]) continue;
        if (const DWORD prepared = saves[i]->PrepareCommit(); prepared != ERROR_SUCCESS) return fail(i, prepared);
    }
    for (size_t i = 0; i < count; ++i)
        if (!same[i]) ::sync_file_range(saves[i]->GetDescriptor(), 0, 0, SYNC_FILE_RANGE_WRITE);
    for (size_t i = 0; i < count; ++i) {
        if (same[i]) continue;
        try {
            saves[i]->Flush();
        } catch (const CFileException& e) {
            return fail(i, e.m_lOsError > 0 ? static_cast<DWORD>(e.m_lOsError) : ERROR_WRITE_FAULT);
        }
    }
    FolderFlushes flushes;
    for (size_t i = 0; i < count; ++i) {
        flushes.SetCurrent(i);
        try {
            // Compared once, above: the targets are held meanwhile.
            if (same[i]) saves[i]->KeepTarget();
            else saves[i]->Commit();
        } catch (const CFileException& e) {
            const DWORD code = e.m_lOsError > 0 ? static_cast<DWORD>(e.m_lOsError) : ERROR_WRITE_FAULT;
            // A target whose old file cannot be put back stays new, and is told.
            for (size_t j = i; j-- > 0;) {
                if (!kept[j] || kept[j]->Restore()) continue;
                if (told.leftNew.empty()) told.restoreError = GetLastError();
                told.leftNew.insert(told.leftNew.begin(), j);
            }
            return fail(i, code);
        }
    }
    // Every new file is in place: a folder that cannot be flushed is told,
    // the files left new. The old files' copies go; one that stays is told.
    size_t unflushed = 0;
    const DWORD flushed = flushes.Flush(&unflushed);
    for (const std::unique_ptr<KeptFile>& old : kept) {
        std::string left;
        if (!old || old->Release(&left)) continue;
        if (told.leftKept.empty()) told.keptError = GetLastError();
        told.leftKept.push_back(left);
    }
    if (flushed != ERROR_SUCCESS) {
        told.failed = unflushed;
        told.placed = true;
        SetLastError(flushed);
        return false;
    }
    return true;
}
