/*
 * Gives the tick counter and Sleep, each backed either by the real steady clock or, after
 * SetTestClock, by a settable tick value. With the test clock, Sleep advances that value at once
 * and reports the duration to an optional observer. A separate test calendar time is held for
 * GetTestCurrentTime. Flags and values are atomics; the observer is guarded by a mutex.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {
std::atomic<bool> g_testClock{false};
std::atomic<DWORD> g_testTicks{0};
std::mutex g_observerLock;
std::function<void(DWORD)> g_observer;
std::atomic<bool> g_testTime{false};
std::atomic<std::int64_t> g_testSeconds{0};
}  // namespace

DWORD GetTickCount()
{
    if (g_testClock) return g_testTicks.load();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Steady-clock milliseconds cut to 32 bits, so the value wraps; the difference of two readings
    // stays right across a wrap when taken in DWORD arithmetic.
    return static_cast<DWORD>(ms.count());
}

void Sleep(DWORD milliseconds)
{
    if (g_testClock) {
        g_testTicks += milliseconds;
        // The observer is copied under the lock and called after it is released, so it may itself
        // call Sleep or SetSleepObserver without deadlocking.
        std::function<void(DWORD)> observer;
        {
            std::lock_guard<std::mutex> guard(g_observerLock);
            observer = g_observer;
        }
        if (observer) observer(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetTestClock(DWORD startTicks)
{
    // Ticks are stored before the flag, so a reader that sees the test clock on also sees the
    // start value.
    g_testTicks = startTicks;
    g_testClock = true;
}

void ClearTestClock()
{
    // Clearing the test clock also drops the observer, so a later SetTestClock starts without one.
    g_testClock = false;
    std::lock_guard<std::mutex> guard(g_observerLock);
    g_observer = nullptr;
}

void SetSleepObserver(std::function<void(DWORD)> observer)
{
    std::lock_guard<std::mutex> guard(g_observerLock);
    g_observer = std::move(observer);
}

void SetTestCurrentTime(std::int64_t seconds)
{
    g_testSeconds = seconds;
    g_testTime = true;
}

void ClearTestCurrentTime() { g_testTime = false; }

bool GetTestCurrentTime(std::int64_t* seconds)
{
    if (!g_testTime) return false;
    if (seconds) *seconds = g_testSeconds.load();
    return true;
}
