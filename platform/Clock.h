// Millisecond tick counter and sleeping, with a test clock that replaces both.
#pragma once

#include "Export.h"

#include <cstdint>
#include <functional>

#include "Types.h"

// Milliseconds since an arbitrary start; wraps after 49.7 days.
VELMORA_EXPORT DWORD GetTickCount();
VELMORA_EXPORT void Sleep(DWORD milliseconds);

// Test clock: while installed, GetTickCount answers from it and Sleep advances it
// without waiting. Uninstalled by ClearTestClock.
VELMORA_EXPORT void SetTestClock(DWORD startTicks);
VELMORA_EXPORT void ClearTestClock();
// Called with each Sleep's duration while the test clock is installed.
VELMORA_EXPORT void SetSleepObserver(std::function<void(DWORD)> observer);

// Test calendar time: while set, CTime::GetCurrentTime answers this many
// seconds since 1970 (UTC); local time still follows TZ. Cleared by
// ClearTestCurrentTime.
VELMORA_EXPORT void SetTestCurrentTime(std::int64_t seconds);
VELMORA_EXPORT void ClearTestCurrentTime();
// True with the test time in *seconds while one is set.
VELMORA_EXPORT bool GetTestCurrentTime(std::int64_t* seconds);
