/*
 * Holds the armed test faults in process-wide atomics, so all threads spend one shared byte budget
 * and one commit budget. FailWritesAfter, EndProcessAfter and FailCommitsAfter set a budget, Allow
 * and AllowCommit spend it with compare-and-swap loops, and Off disarms all four settings at once.
 */
#include "FileFaults.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace {
// Bytes left before writes fail; negative when off.
std::atomic<std::int64_t> g_left{-1};
std::atomic<bool> g_endProcess{false};
// Commits left before commits fail; negative when off.
std::atomic<std::int64_t> g_commitsLeft{-1};
std::atomic<bool> g_failRestores{false};

void Arm(ULONGLONG bytes, bool endProcess)
{
    // Budgets are stored signed with negative meaning off, so a request above INT64_MAX is clamped
    // instead of turning negative and disarming.
    const ULONGLONG cap = static_cast<ULONGLONG>(INT64_MAX);
    g_endProcess.store(endProcess);
    g_left.store(static_cast<std::int64_t>(bytes < cap ? bytes : cap));
}
}  // namespace

void FileFaults::FailWritesAfter(ULONGLONG bytes) { Arm(bytes, false); }

void FileFaults::EndProcessAfter(ULONGLONG bytes) { Arm(bytes, true); }

void FileFaults::FailCommitsAfter(ULONGLONG commits)
{
    const ULONGLONG cap = static_cast<ULONGLONG>(INT64_MAX);
    g_commitsLeft.store(static_cast<std::int64_t>(commits < cap ? commits : cap));
}

void FileFaults::Off()
{
    g_left.store(-1);
    g_endProcess.store(false);
    g_commitsLeft.store(-1);
    g_failRestores.store(false);
}

void FileFaults::FailRestores() { g_failRestores.store(true); }

bool FileFaults::AllowRestore() { return !g_failRestores.load(); }

bool FileFaults::IsOn() { return g_left.load() >= 0 || g_commitsLeft.load() >= 0 || g_failRestores.load(); }

ULONGLONG FileFaults::Allow(ULONGLONG count)
{
    std::int64_t left = g_left.load();
    for (;;) {
        if (left < 0) return count;
        // With 100 left and count 150 the grant is 100 and the budget becomes 0, after which every
        // grant is 0. A failed exchange reloads left and retries.
        const ULONGLONG grant = count < static_cast<ULONGLONG>(left) ? count : static_cast<ULONGLONG>(left);
        if (g_left.compare_exchange_weak(left, left - static_cast<std::int64_t>(grant))) return grant;
    }
}

void FileFaults::Refused()
{
    if (g_endProcess.load()) ::_exit(kEndedStatus);
}

bool FileFaults::AllowCommit()
{
    std::int64_t left = g_commitsLeft.load();
    for (;;) {
        if (left < 0) return true;
        // Once spent, every commit fails until Off or a new FailCommitsAfter.
        if (left == 0) return false;
        if (g_commitsLeft.compare_exchange_weak(left, left - 1)) return true;
    }
}
