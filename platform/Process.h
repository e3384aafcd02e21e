// Identifiers of the running process and thread.
#pragma once

#include "Types.h"

DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
