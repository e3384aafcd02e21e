#include "CSaveFile.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "KeptFile.h"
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
    const std::string mapped = MapPath(path, &refused);
    if (refused) return fail(ERROR_PATH_NOT_FOUND);
    const UINT access = openFlags & 3;
    if (access == 3) return fail(ERROR_INVALID_PARAMETER);

    const DWORD begun = m_save.Begin(mapped, (openFlags & modeCreate) != 0, access != modeWrite);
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

bool CommitTogether(CSaveFile* const* saves, size_t count, size_t* failed)
{
    auto fail = [&](size_t at, DWORD code) {
        for (size_t i = 0; i < count; ++i) saves[i]->Abort();
        if (failed) *failed = at;
        SetLastError(code);
        return false;
    };
    for (size_t i = 0; i < count; ++i) {
        if (!saves[i]->IsOpen()) return fail(i, ERROR_INVALID_HANDLE);
    }
    // The last save needs no kept file: when it fails, its target is as it was.
    std::vector<std::unique_ptr<KeptFile>> kept;
    for (size_t i = 0; i + 1 < count; ++i) {
        kept.push_back(std::make_unique<KeptFile>());
        if (!kept.back()->Keep(saves[i]->GetFilePath())) return fail(i, GetLastError());
    }
    for (size_t i = 0; i < count; ++i) {
        try {
            saves[i]->Commit();
        } catch (const CFileException& e) {
            const DWORD code = e.m_lOsError > 0 ? static_cast<DWORD>(e.m_lOsError) : ERROR_WRITE_FAULT;
            for (size_t j = i; j-- > 0;) kept[j]->Restore();
            return fail(i, code);
        }
    }
    return true;
}
