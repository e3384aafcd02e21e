// Millisecond tick counter and sleeping, with a test clock that replaces both.
#pragma once

#include <functional>

#include "Types.h"

// Milliseconds since an arbitrary start; wraps after 49.7 days.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// Test clock: while installed, GetTickCount answers from it and Sleep advances it
// without waiting. Uninstalled by ClearTestClock.
void SetTestClock(DWORD startTicks);
void ClearTestClock();
// Called with each Sleep's duration while the test clock is installed.
void SetSleepObserver(std::function<void(DWORD)> observer);
