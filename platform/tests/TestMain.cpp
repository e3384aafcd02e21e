// Entry point of every test program: a fixed time zone, the repository root for
// fixtures, and the leak checker told about libraries that keep caches to the end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "AllocationWatch.h"

// The address sanitizer's allocation hooks; absent from a build without it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                          void (*)(const volatile void*)) __attribute__((weak));

namespace {

std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

void OnMalloc(const volatile void*, std::size_t size)
{
    if (!g_watching.load()) return;
    std::size_t seen = g_largest.load();
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}

void OnFree(const volatile void*) {}

}  // namespace

std::size_t LargestAllocationDuring(const std::function<void()>& body)
{
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks && __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    (void)installed;
    g_largest = 0;
    g_watching = true;
    try {
        body();
    } catch (...) {
        g_watching = false;
        throw;
    }
    g_watching = false;
    return g_largest.load();
}

extern "C" const char* __lsan_default_suppressions()
{
    // Fontconfig keeps its cached patterns behind encoded offsets that the leak
    // checker cannot follow; the caches live until the process ends.
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    setenv("TZ", "UTC", 1);
    setenv("VELMORA_SOURCE_DIR", VELMORA_SOURCE_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
