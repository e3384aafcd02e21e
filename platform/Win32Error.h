// The Win32 error code that a Linux errno value stands for.
#pragma once

#include "Export.h"

#include <string>

#include "Types.h"

// With the Linux path that failed, ENOENT tells a missing file (2) from a
// missing folder (3).
// The errno is kept as the cause of the code (Win32ErrorWithErrno).
VELMORA_EXPORT DWORD Win32ErrorFromErrno(int err, const std::string& linuxPath = std::string());
// Gives code, keeping err as its cause: the last error set to that code next
// (SetLastError) comes from err, and is described in its words.
VELMORA_EXPORT DWORD Win32ErrorWithErrno(DWORD code, int err);
// The errno the last error came from; 0 when it came from none.
VELMORA_EXPORT int GetLastErrno();
// The errno behind code: the last error's when code is the last error, else
// the one code was last given with, until the next SetLastError; 0 none.
VELMORA_EXPORT int ErrnoBehind(DWORD code);
