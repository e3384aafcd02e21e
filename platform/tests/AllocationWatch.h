// The largest single heap block allocated while a piece of code runs. In a
// sanitizer build the sanitizer's allocation hooks watch; in a plain build the
// test programs' own malloc family does. A check that cannot watch fails.
#pragma once

#include <cstddef>
#include <functional>

// True when this test program can see its heap allocations.
bool CanWatchAllocations();

// Runs body and returns the size of the largest block that malloc, calloc,
// realloc, the aligned allocators or operator new handed out meanwhile (in any
// thread). When nothing can watch, records a failure of the running test and
// returns SIZE_MAX, so that a "below a limit" check on the result fails too.
std::size_t LargestAllocationDuring(const std::function<void()>& body);

// For the watch's own tests: while it lives, the watch behaves as in a build
// that has no hook.
class NoAllocationHookScope {
public:
    NoAllocationHookScope();
    ~NoAllocationHookScope();
    NoAllocationHookScope(const NoAllocationHookScope&) = delete;
    NoAllocationHookScope& operator=(const NoAllocationHookScope&) = delete;
};
