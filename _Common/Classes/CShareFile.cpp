/*
 * Opens files under a share mode with retries. Open derives deny-write or exclusive sharing from
 * the access bits and hands a CStdioFile open to OpenWithRetries. That call repeats the open every
 * 100 ms until a cycle's time-out runs out, and shows a message box after each failed cycle. The
 * time-out and cycle count are process-wide atomics, read once at the start of each call.
 */
#include "CShareFile.h"

#include <atomic>

#include "CNotifier.h"
#include "Clock.h"
#include "FileSystem.h"
#include "SystemMessages.h"

namespace {

std::atomic<DWORD> g_retryTimeout{10000};
std::atomic<LONG> g_retryCycles{2};

constexpr DWORD kAttemptPause = 100;
constexpr int kMaxTextLength = 1023;

void ReportOpenFailure(const CFileException& error, const char* fileName)
{
    // A negative OS error means none was recorded, so the exception's own message is used; it is
    // also the fallback when the system has no text for the code.
    CString text = error.m_lOsError >= 0 ? FormatSystemMessage(static_cast<DWORD>(error.m_lOsError)) : CString();
    if (text.IsEmpty()) text = error.GetErrorMessage();
    text = text.Left(kMaxTextLength) + "\nFile: " + fileName;
    CString where;
    where.Format("\nsrc: %s, line: %d", __FILE_NAME__, __LINE__);
    AfxMessageBox(text + where, MB_OK);
}

}  // namespace

CShareFile::CShareFile(BYTE bCreateFlag) : m_bCreateFlag(bCreateFlag) {}

CShareFile::CShareFile(const char* fileName, UINT openFlags) : m_bCreateFlag(0)
{
    CFileException error;
    // Open returns FALSE without filling the exception for a missing file opened for reading, so a
    // cause of none becomes file-not-found here.
    if (!CShareFile::Open(fileName, openFlags, &error)) {
        if (error.m_cause == CFileException::none)
            error = CFileException(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, fileName);
        throw error;
    }
}

CShareFile::~CShareFile() = default;

void CShareFile::SetFilePath(const char* fileName)
{
    CFile::SetFilePath(fileName);
}

void CShareFile::SetRetryParameters(DWORD timeoutMs, LONG cycles)
{
    g_retryTimeout = timeoutMs;
    g_retryCycles = cycles;
}

BOOL CShareFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    m_nOpenFlags = openFlags;
    UINT flags = openFlags;
    // The low two bits are the access mode; zero means read-only.
    if ((openFlags & 3) == 0) {
        if (!PathFileExists(fileName)) return FALSE;
        flags |= shareDenyWrite;
    } else {
        flags |= shareExclusive;
    }
    return OpenWithRetries(fileName, flags, error,
                           [this](const char* name, UINT f, CFileException* e) { return CStdioFile::Open(name, f, e); });
}

BOOL CShareFile::OpenWithRetries(const char* fileName, UINT openFlags, CFileException* error, const OpenAttempt& attempt)
{
    CFileException local;
    if (!error) error = &local;
    const bool writing = (openFlags & 3) != 0;
    const DWORD timeout = g_retryTimeout;
    const LONG cycles = g_retryCycles;
    // A cycle count of zero or less makes no attempt and returns FALSE.
    for (LONG cycle = 0; cycle < cycles; ++cycle) {
        const DWORD start = GetTickCount();
        for (;;) {
            if (writing && m_bClearReadOnly) {
                const DWORD attributes = GetFileAttributes(fileName);
                if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
                    SetFileAttributes(fileName, 0);
            }
            if (attempt(fileName, openFlags, error)) return TRUE;
            Sleep(kAttemptPause);
            // The pause comes before the check, so each cycle tries at least once even with a zero
            // time-out; the unsigned difference stays right across a tick wrap.
            if (GetTickCount() - start >= timeout) break;
        }
        ReportOpenFailure(*error, fileName);
    }
    return FALSE;
}

CString GetFileCorruptText()
{
    return FormatSystemMessage(ERROR_FILE_CORRUPT);
}
