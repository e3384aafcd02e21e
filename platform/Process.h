// Identifiers of the running process and thread.
#pragma once

#include "Export.h"

#include "Types.h"

VELMORA_EXPORT DWORD GetCurrentProcessId();
VELMORA_EXPORT DWORD GetCurrentThreadId();
