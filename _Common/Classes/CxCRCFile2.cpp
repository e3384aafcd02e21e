#include "CxCRCFile2.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "CINIFile.h"
#include "CNotifier.h"
#include "Clock.h"
#include "Crc32Kernel.h"
#include "FailureCause.h"
#include "FileSystem.h"
#include "KeptFile.h"
#include "Win32Error.h"

namespace {

constexpr const char* kIniName = "CRCFile.ini";
// Held shared by a checked load from its read to its check, exclusive by a
// save from its commit through its CRCFile.ini entry.
constexpr const char* kLockName = ".CRCFile.lock";
constexpr const char* kSection = "Main";
constexpr const char* kDatePrefix = "DATE_";
constexpr const char* kDateFormat = "%d/%m/%Y %H:%M:%S";
constexpr int kMaxDateLength = 63;
constexpr UINT kArchiveBuffer = 4096;
constexpr DWORD kSavePause = 100;

std::mutex g_hookLock;
std::function<void(CFile&)> g_beforeVerify;

// A profile integer: optional sign and decimal digits, kept to 32 bits.
DWORD ParseProfileInt(const CString& text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    return static_cast<DWORD>(std::strtoll(p, nullptr, 10));
}

// Day, month, year, hour, minute, second of "DATE_" text; 0 unless all six
// are there and each is in its range.
CTime ParseDate(const CString& text)
{
    std::vector<long long> fields;
    std::string s(text.Left(kMaxDateLength).c_str());
    size_t i = 0;
    while (i < s.size() && fields.size() < 6) {
        const size_t end = s.find_first_of(" /:\n", i);
        const std::string token = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
        if (!token.empty()) fields.push_back(std::strtoll(token.c_str(), nullptr, 10));
        if (end == std::string::npos) break;
        i = end + 1;
    }
    if (fields.size() < 6) return CTime(0);
    // day, month, year, hour, minute, second
    static constexpr long long kLow[6] = {1, 1, 1900, 0, 0, 0};
    static constexpr long long kHigh[6] = {31, 12, 9999, 23, 59, 59};
    for (size_t f = 0; f < 6; ++f)
        if (fields[f] < kLow[f] || fields[f] > kHigh[f]) return CTime(0);
    auto field = [&](size_t f) { return static_cast<int>(fields[f]); };
    const CTime t(field(2), field(1), field(0), field(3), field(4), field(5));
    return t.GetTime() < 0 ? CTime(0) : t;
}

CString LockPathOf(const CString& path)
{
    return path.Left(path.ReverseFind('\\') + 1) + kLockName;
}

// Lets go of lock. Its file that stays is no failure of the work done: it
// is noted for the caller's warning (NoteWarning), the last error kept.
void ReleaseLock(FolderLock& lock, const CString& lockPath)
{
    if (lock.Release()) return;
    const DWORD code = GetLastError();
    NoteWarning(lockPath, "is not removed: " + DescribeSystemError(code));
    SetLastError(code);
}

bool WriteIniEntries(const CString& iniPath, const CString& key1, const CString& value1, const CString& key2,
                     const CString& value2)
{
    CINIFile ini;
    // A missing file starts empty; one that cannot be read now is not overwritten.
    if (!ini.Load(iniPath) && !PathIsMissing(iniPath)) return false;
    if (!ini.SetSectionString(kSection, key1, value1)) return false;
    if (!ini.SetSectionString(kSection, key2, value2)) return false;
    return ini.Save(iniPath);
}

}  // namespace

// ---- CxCRCFile2 -------------------------------------------------------------

CxCRCFile2::CxCRCFile2(BYTE bCheck, BYTE bIniMode) : m_bCheck(bCheck), m_bIniMode(bIniMode) {}

CxCRCFile2::~CxCRCFile2()
{
    try {
        Close();
    } catch (...) {
    }
}

void CxCRCFile2::SetBeforeVerifyHook(std::function<void(CFile&)> hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_beforeVerify = std::move(hook);
}

bool CxCRCFile2::TextMode() const
{
    return m_bSaveMode ? m_bSaveText : IsTextMode();
}

bool CxCRCFile2::IsOpen() const
{
    return CFile::IsOpen() || (m_bSaveMode && m_save.IsOpen());
}

BOOL CxCRCFile2::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    if (IsOpen()) Abort();
    m_strPath = fileName;
    m_crcRunning.m_dwCrc = 0;
    m_crcExpected.m_dwCrc = 0;
    m_tDate = CTime(0);
    m_bCrcStored = 0;
    m_bWriteFailed = false;
    m_trailerAt = ~0ull;
    m_failedOpen = FailureCause();

    const bool writing = (openFlags & 3) != 0;
    const bool createNew = (openFlags & modeCreate) && (openFlags & modeWrite) && !(openFlags & modeNoTruncate);
    // False when the CRC file is there but cannot be read: the check would
    // be lost. A file too short for a trailer has none.
    auto loadExpected = [this] {
        if (m_bIniMode) return LoadCrcFromIni();
        static_cast<void>(ReadTrailerCrc());
        return true;
    };
    const auto unreadIni = [&](CFileException* e) {
        const DWORD code = GetLastError();
        if (e) {
            CString iniPath, key;
            GetCrcIniPath(fileName, iniPath, key);
            *e = CFileException(CFileException::OsErrorToException(static_cast<LONG>(code)), static_cast<LONG>(code),
                                iniPath);
        }
        SetLastError(code);
        return FALSE;
    };

    BOOL opened = FALSE;
    if (writing) {
        if (!createNew && m_bCheck && !loadExpected()) {
            static_cast<void>(unreadIni(error));
            m_strPath.Empty();
            return FALSE;
        }
        // Every write goes to a new file that replaces the live one only on
        // Close; it is read back for its check, so it is opened read-write.
        m_nOpenFlags = openFlags;
        m_bSaveText = (openFlags & typeBinary) == 0;
        opened = OpenWithRetries(fileName, openFlags | shareExclusive, error,
                                 [this](const char* name, UINT flags, CFileException* e) {
                                     return m_save.Open(name, (flags & ~3u) | modeReadWrite, e);
                                 });
        if (opened) {
            m_bSaveMode = true;
            CFile::SetFilePath(fileName);
        }
    } else if (m_bCheck) {
        // The expected CRC and the content are read under the folder's
        // shared lock, so that no save commits between them. The lock is let
        // go while the open waits for a writer of the file.
        m_nOpenFlags = openFlags;
        if (!PathFileExists(fileName)) {
            // A file that is not there opens nothing; one whose presence
            // cannot be told fails with the reason.
            const DWORD code = GetLastError();
            if (error && code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
                *error = CFileException(CFileException::OsErrorToException(static_cast<LONG>(code)),
                                        static_cast<LONG>(code), fileName);
            SetLastError(code);
        } else {
            const CString lockPath = LockPathOf(fileName);
            // Only the last attempt counts: its failure is described at
            // once (the last error's errno is lost on the way out), and a
            // lock file that a failed attempt could not remove is taken again
            // (and removed) by the next.
            FailureCause lockLeft;
            // An attempt that failed for another reason than a holder of
            // the file (what the retries wait for) is told if a later one opens it.
            FailureCause trouble;
            const auto failed = [&](CFileException* e, const char* name) {
                const DWORD code = GetLastError();
                const int err = GetLastErrno();
                const LONG os = e ? e->m_lOsError : -1;
                const DWORD why = os > 0 ? static_cast<DWORD>(os) : code;
                m_failedOpen.file = e && !e->m_strFileName.IsEmpty() ? e->m_strFileName : CString(name);
                m_failedOpen.reason = DescribeSystemError(why);
                if (why != ERROR_SHARING_VIOLATION && why != ERROR_LOCK_VIOLATION) trouble = m_failedOpen;
                if (m_folderLock.IsLocked() && !m_folderLock.Release())
                    lockLeft = FailureCause{lockPath, DescribeSystemError(GetLastError())};
                SetLastError(Win32ErrorWithErrno(code, err));
                return FALSE;
            };
            opened = OpenWithRetries(fileName, openFlags | shareDenyWrite, error,
                                     [&](const char* name, UINT flags, CFileException* e) {
                                         if (!m_folderLock.Lock(lockPath, FolderLock::shared)) {
                                             const DWORD code = GetLastError();
                                             if (e) *e = CFileException(CFileException::OsErrorToException(static_cast<LONG>(code)),
                                                                        static_cast<LONG>(code), lockPath);
                                             return failed(e, lockPath);
                                         }
                                         lockLeft = FailureCause();
                                         if (!loadExpected()) {
                                             static_cast<void>(unreadIni(e));
                                             return failed(e, name);
                                         }
                                         if (CStdioFile::Open(name, flags, e)) return TRUE;
                                         return failed(e, name);
                                     });
            if (opened) m_failedOpen = FailureCause();
            if (opened && !trouble.IsEmpty())
                NoteWarning(trouble.file, "could not be opened at first, only on a later attempt: " + trouble.reason);
            if (!lockLeft.IsEmpty()) NoteWarning(lockLeft.file, "is not removed: " + lockLeft.reason);
        }
        if (opened && !m_bIniMode) {
            const ULONGLONG length = CFile::GetLength();
            m_trailerAt = length >= 4 ? length - 4 : 0;
        }
    } else {
        opened = CShareFile::Open(fileName, openFlags, error);
    }
    if (!opened) m_strPath.Empty();
    return opened;
}

UINT CxCRCFile2::Read(void* buffer, UINT count)
{
    if (!buffer || count == 0) return 0;
    if (m_bSaveMode) {
        if (!m_save.IsOpen()) return 0;
        const UINT n = m_save.Read(buffer, count);
        m_crcRunning.Update(buffer, n);
        return n;
    }
    if (!CFile::IsOpen()) return 0;
    const ULONGLONG pos = m_trailerAt != ~0ull ? CStdioFile::GetPosition() : 0;
    UINT n;
    if (IsTextMode()) {
        CStdioFile::Seek(0, current);  // gives back what the stream read ahead
        n = CFile::Read(buffer, count);
    } else {
        n = CStdioFile::Read(buffer, count);
    }
    UINT fed = n;
    if (m_trailerAt != ~0ull) fed = pos >= m_trailerAt ? 0 : static_cast<UINT>(std::min<ULONGLONG>(n, m_trailerAt - pos));
    m_crcRunning.Update(buffer, fed);
    return n;
}

void CxCRCFile2::Write(const void* buffer, UINT count)
{
    if (!buffer || count == 0 || !IsOpen()) return;
    const char* p = static_cast<const char*>(buffer);
    try {
        if (TextMode()) {
            const std::string onDisk = CStdioFile::ToTextModeBytes(p, count);
            m_crcRunning.Update(onDisk.data(), static_cast<DWORD>(onDisk.size()));
            if (m_bSaveMode)
                m_save.Write(onDisk.data(), static_cast<UINT>(onDisk.size()));
            else
                CStdioFile::Write(buffer, count);  // translates the same way
        } else {
            m_crcRunning.Update(buffer, count);
            if (m_bSaveMode)
                m_save.Write(buffer, count);
            else
                CStdioFile::Write(buffer, count);
        }
    } catch (...) {
        m_bWriteFailed = true;
        throw;
    }
}

void CxCRCFile2::WriteString(const char* text)
{
    if (!text || !*text) return;
    CxCRCFile2::Write(text, static_cast<UINT>(std::strlen(text)));
}

BOOL CxCRCFile2::ReadString(CString& line)
{
    if (m_bSaveMode || !CFile::IsOpen() || !IsTextMode()) return FALSE;
    const BOOL got = CStdioFile::ReadString(line);
    if (got && !line.IsEmpty()) m_crcRunning.Update(line.c_str(), static_cast<DWORD>(line.GetLength()));
    return got;
}

char* CxCRCFile2::ReadString(char* buffer, UINT max)
{
    if (m_bSaveMode || !CFile::IsOpen() || !IsTextMode()) return nullptr;
    char* got = CStdioFile::ReadString(buffer, max);
    if (got) {
        const std::string onDisk = CStdioFile::ToTextModeBytes(got, static_cast<UINT>(std::strlen(got)));
        m_crcRunning.Update(onDisk.data(), static_cast<DWORD>(onDisk.size()));
    }
    return got;
}

ULONGLONG CxCRCFile2::Seek(LONGLONG offset, UINT from)
{
    if (m_bSaveMode) return m_save.Seek(offset, from);
    return CStdioFile::Seek(offset, from);
}

ULONGLONG CxCRCFile2::GetPosition() const
{
    if (m_bSaveMode) return m_save.GetPosition();
    return CStdioFile::GetPosition();
}

ULONGLONG CxCRCFile2::GetLength() const
{
    if (m_bSaveMode) return m_save.GetLength();
    return CStdioFile::GetLength();
}

void CxCRCFile2::SetLength(ULONGLONG length)
{
    try {
        if (m_bSaveMode)
            m_save.SetLength(length);
        else
            CStdioFile::SetLength(length);
    } catch (...) {
        m_bWriteFailed = true;
        throw;
    }
}

void CxCRCFile2::Flush()
{
    try {
        if (m_bSaveMode)
            m_save.Flush();
        else
            CStdioFile::Flush();
    } catch (...) {
        m_bWriteFailed = true;
        throw;
    }
}

void CxCRCFile2::Close()
{
    if (CFile::IsOpen()) {
        try {
            CShareFile::Close();
        } catch (const CException&) {
            m_bWriteFailed = true;
        }
    }
    ReleaseLock(m_folderLock, LockPathOf(m_strPath));
    if (m_bSaveMode) {
        if (m_bCheck)
            FinishWrite();
        else
            CommitUnchecked();
    }
    EndSave();
    m_strPath.Empty();
}

void CxCRCFile2::Abort()
{
    EndSave();
    CShareFile::Abort();
    ReleaseLock(m_folderLock, LockPathOf(m_strPath));
    m_strPath.Empty();
}

void CxCRCFile2::EndSave()
{
    if (!m_bSaveMode) return;
    m_save.Abort();
    m_bSaveMode = false;
    m_strFileName.Empty();
}

void CxCRCFile2::CommitUnchecked()
{
    try {
        if (!m_bWriteFailed) m_save.Commit();
    } catch (const CException&) {
        // The live file stays as it was.
    }
    EndSave();
}

bool CxCRCFile2::IsCrcValid() const
{
    return !m_bCheck || m_crcExpected.m_dwCrc == 0 || m_crcRunning.m_dwCrc == m_crcExpected.m_dwCrc;
}

void CxCRCFile2::GetCrcIniPath(const char* path, CString& iniPath, CString& key)
{
    const CString text(path);
    const int slash = text.ReverseFind('\\');
    iniPath = text.Left(slash + 1) + kIniName;
    key = text.Mid(slash + 1);
}

bool CxCRCFile2::LoadCrcFromIni()
{
    if (m_strPath.IsEmpty()) return true;
    CString iniPath, key;
    GetCrcIniPath(m_strPath, iniPath, key);
    CINIFile ini;
    if (!ini.Load(iniPath)) {
        m_crcExpected.m_dwCrc = 0;
        m_tDate = CTime(0);
        // None recorded only when there is no CRC file.
        const DWORD code = GetLastError();
        const bool absent = PathIsMissing(iniPath);
        SetLastError(code);
        return absent;
    }
    m_crcExpected.m_dwCrc = ParseProfileInt(ini.GetSectionString(kSection, key));
    const CString date = ini.GetSectionString(kSection, CString(kDatePrefix) + key);
    m_tDate = date.IsEmpty() ? CTime(0) : ParseDate(date);
    return true;
}

bool CxCRCFile2::SaveCrcToIni(DWORD crc)
{
    if (m_strPath.IsEmpty()) return false;
    FolderLock lock;
    if (!lock.Lock(LockPathOf(m_strPath), FolderLock::exclusive) || !WriteCrcEntries(crc)) return false;
    ReleaseLock(lock, LockPathOf(m_strPath));
    return true;
}

bool CxCRCFile2::SaveMainValue(const char* path, const CString& key, const CString& value)
{
    CString iniPath, name;
    GetCrcIniPath(path, iniPath, name);
    // The failure cause names the file that failed and why.
    const auto failed = [&](const CString& file) {
        const DWORD code = GetLastError();
        if (GetFailureCause().IsEmpty() || GetFailureCause().file.CompareNoCase(file) != 0)
            SetFailureCause(file, code == ERROR_SUCCESS ? "it cannot be written" : DescribeSystemError(code));
        SetLastError(code);
        return false;
    };
    FolderLock lock;
    if (!lock.Lock(LockPathOf(path), FolderLock::exclusive)) return failed(LockPathOf(path));
    CINIFile ini;
    ClearFailureCause();
    if (!ini.Load(iniPath) && !PathIsMissing(iniPath)) return failed(iniPath);
    ClearFailureCause();
    if (!ini.SetSectionString(kSection, key, value) || !ini.Save(iniPath)) return failed(iniPath);
    // Written: a lock file that stays is only noted.
    ReleaseLock(lock, LockPathOf(path));
    return true;
}

// With the folder's lock held exclusive.
bool CxCRCFile2::WriteCrcEntries(DWORD crc)
{
    CString iniPath, key;
    GetCrcIniPath(m_strPath, iniPath, key);
    CString value;
    value.Format("%d", static_cast<int>(static_cast<LONG>(crc)));
    FileInfo info;
    const CTime modified = GetFileStatus(m_strPath, info) ? CTime(info.modifiedTime) : CTime::GetCurrentTime();
    return WriteIniEntries(iniPath, key, value, CString(kDatePrefix) + key, modified.Format(kDateFormat));
}

bool CxCRCFile2::StoreCrc(DWORD crc)
{
    if (m_bIniMode) return SaveCrcToIni(crc);
    if (IsOpen() || m_strPath.IsEmpty()) return false;
    // The trailer goes to a new copy of the file, which replaces it whole.
    FolderLock lock;
    if (!lock.Lock(LockPathOf(m_strPath), FolderLock::exclusive)) return false;
    CSaveFile file;
    if (!file.Open(m_strPath, typeBinary | modeNoTruncate | modeCreate | modeWrite)) return false;
    const BYTE bytes[4] = {BYTE(crc), BYTE(crc >> 8), BYTE(crc >> 16), BYTE(crc >> 24)};
    try {
        file.SeekToEnd();
        file.Write(bytes, 4);
        file.Commit();
    } catch (const CException&) {
        file.Abort();
        return false;
    }
    ReleaseLock(lock, LockPathOf(m_strPath));
    return true;
}

bool CxCRCFile2::ReadTrailerCrc()
{
    if (m_strPath.IsEmpty()) return false;
    CShareFile file;
    if (!file.Open(m_strPath, typeBinary)) return false;
    try {
        const ULONGLONG length = file.GetLength();
        if (length < 4) {
            file.Abort();
            return false;
        }
        BYTE bytes[4];
        file.Seek(static_cast<LONGLONG>(length - 4), begin);
        if (file.Read(bytes, 4) != 4) {
            file.Abort();
            return false;
        }
        m_crcExpected.m_dwCrc = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
        file.Close();
    } catch (const CException&) {
        file.Abort();
        return false;
    }
    return true;
}

bool CxCRCFile2::FinishWrite()
{
    if (!m_bCheck || m_bCrcStored) return true;
    if (m_strPath.IsEmpty() || !m_bSaveMode) {
        EndSave();
        return false;
    }
    return FinishSave();
}

// The new content is verified before it replaces the live file; the
// replacement and its CRC entry are committed together under the folder's
// exclusive lock, and a CRC entry that cannot be written puts the old file back.
bool CxCRCFile2::FinishSave()
{
    bool ok = !m_bWriteFailed && m_save.IsOpen();
    DWORD crc = 0;
    if (ok) {
        try {
            std::function<void(CFile&)> hook;
            {
                std::lock_guard<std::mutex> guard(g_hookLock);
                hook = g_beforeVerify;
            }
            if (hook) hook(m_save);
            CxCRC32 check;
            ok = check.UpdateFromCFile(m_save, 0) && check.m_dwCrc == m_crcRunning.m_dwCrc;
            crc = check.m_dwCrc;
            if (ok && !m_bIniMode) {
                const BYTE bytes[4] = {BYTE(crc), BYTE(crc >> 8), BYTE(crc >> 16), BYTE(crc >> 24)};
                m_save.Seek(0, end);
                m_save.Write(bytes, 4);
            }
        } catch (const CException&) {
            ok = false;
        }
    }
    m_bCrcStored = 0;
    if (!ok) {
        EndSave();
        ReportCorruptFile(m_strPath);
        return false;
    }
    FolderLock lock;
    KeptFile old;
    if (!lock.Lock(LockPathOf(m_strPath), FolderLock::exclusive) || (m_bIniMode && !old.Keep(m_strPath))) {
        EndSave();
        return false;
    }
    try {
        m_save.Commit();
    } catch (const CException&) {
        EndSave();
        ReportCorruptFile(m_strPath);
        return false;
    }
    EndSave();
    if (m_bIniMode && !WriteCrcEntries(crc)) {
        old.Restore();
        return false;
    }
    m_bCrcStored = 1;
    old.Forget();
    ReleaseLock(lock, LockPathOf(m_strPath));
    return true;
}

void CxCRCFile2::ReportCorruptFile(const char* path)
{
    const CString corrupt = GetFileCorruptText();
    if (corrupt.IsEmpty()) return;
    CString where;
    where.Format("\nsrc: %s, line: %d", __FILE_NAME__, __LINE__);
    AfxMessageBox(corrupt + "File: " + path + where, MB_OK);
}

DWORD CxCRCFile2::ComputeFileCrc(const CString& path, bool wholeFile)
{
    CShareFile file;
    if (!file.Open(path, typeBinary | shareDenyWrite | modeRead)) return 0;
    // Opened in binary and not yet read: its bytes are the file's own, read
    // by position (on several threads for a long file) as for a plain CFile.
    CxCRC32 crc;
    if (wholeFile) {
        Crc32UpdateFromFileBytes(file, 0, ~0ull, crc.m_dwCrc);
    } else {
        ULONGLONG length = 0;
        try {
            length = file.GetLength();
        } catch (const CException&) {
        }
        if (length > 4) Crc32UpdateFromFileBytes(file, 0, length - 4, crc.m_dwCrc);
    }
    file.Abort();
    return crc.m_dwCrc;
}

bool CxCRCFile2::IsRetryTimeLeft(LONG attempts, DWORD start)
{
    const DWORD elapsed = GetTickCount() - start;
    if (attempts <= 3) return true;
    if (attempts <= 10) return elapsed <= 30000;
    return elapsed <= 10000;
}

// ---- The .set container protocols -----------------------------------------

bool LoadSetFile(const char* path, const std::function<bool(DWORD)>& acceptVersion,
                 const std::function<void(CArchive&)>& readBody)
{
    CxCRCFile2 file(1, 1);
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary, &error)) {
        // Only a missing file is absent: one there that cannot be opened (or
        // its CRCFile.ini) is named with the last attempt's reason.
        const DWORD code = GetLastError();
        const bool missing = error.m_lOsError == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ||
                             error.m_lOsError == static_cast<LONG>(ERROR_PATH_NOT_FOUND) ||
                             (error.m_lOsError < 0 && PathIsMissing(path));
        if (!missing && !file.FailedOpen().IsEmpty()) {
            SetFailureCause(file.FailedOpen().file, file.FailedOpen().reason);
        } else if (!missing) {
            if (error.m_lOsError < 0) error.m_lOsError = static_cast<LONG>(code);
            SetFailureCause(error, path);
        }
        SetLastError(code);
        return false;
    }
    try {
        CArchive ar(&file, CArchive::load, kArchiveBuffer);
        DWORD version = 0;
        ar >> version;
        if (!acceptVersion(version)) {
            ar.Close();
            file.Close();
            return false;
        }
        readBody(ar);
        ar.Close();
    } catch (const CException& e) {
        // A file that ends early or cannot be read: what was read stays. A
        // read that failed (not damage) is named with the reason.
        if (dynamic_cast<const CFileException*>(&e)) SetFailureCause(e, path);
        file.Abort();
        return false;
    }
    const bool valid = file.IsCrcValid();
    // Read whole: a lock file that stays is noted, not a failure.
    file.Close();
    return valid;
}

bool SaveSetFile(const char* path, DWORD version, const std::function<void(CArchive&)>& writeBody)
{
    CxCRCFile2 file(1, 1);
    GetNotifier().BeginWaitCursor();
    const DWORD start = GetTickCount();
    LONG attempts = 0;
    for (;;) {
        if (file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
            bool written = false;
            try {
                CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, kArchiveBuffer);
                ar << version;
                writeBody(ar);
                ar.Close();
                written = true;
            } catch (const CException&) {
            } catch (...) {
                // Not a file failure: the live file stays and the caller gets the exception.
                file.Abort();
                GetNotifier().EndWaitCursor();
                throw;
            }
            if (written) {
                file.Close();  // verifies and records
            } else {
                file.Abort();  // the live file stays as it was
                CxCRCFile2::ReportCorruptFile(path);
            }
        }
        ++attempts;
        if (file.m_bCrcStored) break;
        if (!CxCRCFile2::IsRetryTimeLeft(attempts, start)) break;
        Sleep(kSavePause);
    }
    GetNotifier().EndWaitCursor();
    return file.m_bCrcStored != 0;
}
