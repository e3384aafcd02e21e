#include "Types.h"
#include "Win32Error.h"

namespace {
thread_local DWORD t_lastError = 0;
thread_local int t_lastErrno = 0;  // what t_lastError came from; 0 none
// The errno behind the code a mapping just gave, until the next SetLastError.
thread_local DWORD t_pendingCode = 0;
thread_local int t_pendingErrno = 0;
}  // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD code)
{
    t_lastError = code;
    t_lastErrno = code != 0 && code == t_pendingCode ? t_pendingErrno : 0;
    t_pendingCode = 0;
    t_pendingErrno = 0;
}

int GetLastErrno() { return t_lastErrno; }

int ErrnoBehind(DWORD code)
{
    if (code == 0) return 0;
    if (code == t_lastError && t_lastErrno != 0) return t_lastErrno;
    return code == t_pendingCode ? t_pendingErrno : 0;
}

DWORD Win32ErrorWithErrno(DWORD code, int err)
{
    t_pendingCode = code;
    t_pendingErrno = err;
    return code;
}
