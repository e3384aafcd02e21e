// Kernel objects of the process behind handles: the mutex a host makes and
// hands to a library. A handle stays valid until CloseHandle; a wait that
// runs meanwhile ends normally.
#pragma once

#include "Export.h"

#include "Types.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// A mutex owned by one thread at a time, which may take it again (each take
// wants its release). Only unnamed mutexes are made: a name gives null with
// ERROR_INVALID_PARAMETER. The security attributes are not used. A mutex
// whose owner ends without releasing it stays owned.
VELMORA_EXPORT HANDLE CreateMutex(const void* securityAttributes, BOOL initialOwner, const char* name);
// WAIT_OBJECT_0 once the calling thread owns the object, WAIT_TIMEOUT when
// milliseconds (INFINITE: no limit) passed first, WAIT_FAILED with
// ERROR_INVALID_HANDLE for a handle that is none.
VELMORA_EXPORT DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
VELMORA_EXPORT BOOL ReleaseMutex(HANDLE mutex);
VELMORA_EXPORT BOOL CloseHandle(HANDLE handle);
