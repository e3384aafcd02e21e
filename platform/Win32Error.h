// The Win32 error code that a Linux errno value stands for.
#pragma once

#include "Export.h"

#include <string>

#include "Types.h"

// With the Linux path that failed, ENOENT tells a missing file (2) from a
// missing folder (3).
VELMORA_EXPORT DWORD Win32ErrorFromErrno(int err, const std::string& linuxPath = std::string());
