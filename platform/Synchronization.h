// Kernel objects of the process behind handles: the mutex a host makes and
// hands to a library, and threads. A handle stays valid until CloseHandle; a
// wait that runs meanwhile ends normally.
#pragma once

#include "Export.h"

#include <cstddef>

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
// A mutex: released; a thread: it runs on, unowned.
VELMORA_EXPORT BOOL CloseHandle(HANDLE handle);

constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STILL_ACTIVE = 259;
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// A thread running routine(parameter); with CREATE_SUSPENDED it waits before
// the routine until ResumeThread. WaitForSingleObject on its handle waits for
// its end (after its thread-local state is gone); threadId (may be null) gets
// its id, the one GetCurrentThreadId answers in it. The security attributes
// and stack size are not used. Null with ERROR_NOT_ENOUGH_MEMORY when the
// system makes no thread.
VELMORA_EXPORT HANDLE CreateThread(const void* securityAttributes, size_t stackSize, LPTHREAD_START_ROUTINE routine,
                                   LPVOID parameter, DWORD flags, LPDWORD threadId);
// Stands for the calling thread in its own calls; not valid in another
// thread, never closed.
VELMORA_EXPORT HANDLE GetCurrentThread();
// The calling thread suspends itself: its suspend count goes up by one and it
// waits until ResumeThread brings it back to 0; answers the count before.
// Only the calling thread, made by CreateThread, by its handle or
// GetCurrentThread(): a thread stops only at a point of its own. (DWORD)-1
// with ERROR_NOT_SUPPORTED for another thread, ERROR_INVALID_HANDLE for a
// thread CreateThread did not make (nothing could resume it).
VELMORA_EXPORT DWORD SuspendThread(HANDLE thread);
// Takes one from the thread's suspend count; at 0 it runs on. Answers the
// count before (0: it was running, nothing changes); (DWORD)-1 with
// ERROR_INVALID_HANDLE for a handle that is no thread.
VELMORA_EXPORT DWORD ResumeThread(HANDLE thread);
// STILL_ACTIVE while it runs, then what its routine answered.
VELMORA_EXPORT BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// An event: a wait on it ends once it is set; an auto-reset event lets one
// wait through per setting and is then clear again. Only unnamed events
// (a name gives null with ERROR_INVALID_PARAMETER).
VELMORA_EXPORT HANDLE CreateEvent(const void* securityAttributes, BOOL manualReset, BOOL initialState, const char* name);
VELMORA_EXPORT BOOL SetEvent(HANDLE event);
VELMORA_EXPORT BOOL ResetEvent(HANDLE event);

// Thread priorities, mapped onto nice values of the thread: idle 19,
// lowest 10, below normal 5, normal 0, above normal -5, highest -10, time
// critical -20. A level the system refuses (raising needs a privilege) is
// no error: the thread keeps its value, and GetThreadPriority answers the
// level asked for.
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;
// FALSE with ERROR_INVALID_PARAMETER for another level.
VELMORA_EXPORT BOOL SetThreadPriority(HANDLE thread, int priority);
VELMORA_EXPORT int GetThreadPriority(HANDLE thread);
