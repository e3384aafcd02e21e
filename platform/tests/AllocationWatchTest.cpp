#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AllocationWatch.h"
#include "CString.h"

namespace {

// Keeps the compiler from dropping an allocation it can see is unused.
void* Kept(void* p)
{
    asm volatile("" : : "g"(p) : "memory");
    return p;
}

}  // namespace

// Each way of allocating is seen, in a sanitizer build and in a plain one.
TEST(AllocationWatch, SeesEveryAllocator)
{
    ASSERT_TRUE(CanWatchAllocations());
    constexpr std::size_t kBig = 3 << 20;
    struct Case { const char* name; std::function<void()> body; std::size_t atLeast; std::size_t below; };
    const Case cases[] = {
        {"nothing allocated", [] {}, 0, 1},
        {"small block", [] { std::free(Kept(std::malloc(100))); }, 100, 4096},
        {"malloc", [] { std::free(Kept(std::malloc(kBig))); }, kBig, SIZE_MAX},
        {"calloc", [] { std::free(Kept(std::calloc(kBig / 4, 4))); }, kBig, SIZE_MAX},
        {"realloc growing a block",
         [] {
             void* p = Kept(std::malloc(16));
             std::free(Kept(std::realloc(p, kBig)));
         },
         kBig, SIZE_MAX},
        {"aligned_alloc", [] { std::free(Kept(std::aligned_alloc(64, kBig))); }, kBig, SIZE_MAX},
        {"posix_memalign",
         [] {
             void* p = nullptr;
             ASSERT_EQ(posix_memalign(&p, 64, kBig), 0);
             std::free(Kept(p));
         },
         kBig, SIZE_MAX},
        {"new[]", [] { delete[] static_cast<char*>(Kept(new char[kBig])); }, kBig, SIZE_MAX},
        {"aligned new", [] { ::operator delete(Kept(::operator new(kBig, std::align_val_t(256))), std::align_val_t(256)); },
         kBig, SIZE_MAX},
        {"a vector's storage", [] { std::vector<int> v(kBig / sizeof(int)); Kept(v.data()); }, kBig, SIZE_MAX},
        {"another thread", [] { std::thread([] { std::free(Kept(std::malloc(kBig))); }).join(); }, kBig, SIZE_MAX},
        // The platform is a shared library: its allocations are the program's too.
        {"inside the platform library",
         [] {
             CString s;
             Kept(s.GetBuffer(static_cast<int>(kBig)));
         },
         kBig, SIZE_MAX},
    };
    for (const Case& c : cases) {
        const std::size_t largest = LargestAllocationDuring(c.body);
        EXPECT_GE(largest, c.atLeast) << c.name;
        EXPECT_LT(largest, c.below) << c.name;
    }
    // Outside a watch nothing is noted: the next watch starts from nothing.
    std::free(Kept(std::malloc(kBig)));
    EXPECT_LT(LargestAllocationDuring([] {}), 4096u);
}

// A body that throws ends the watch; the exception reaches the caller.
TEST(AllocationWatch, ThrowingBody)
{
    EXPECT_THROW(LargestAllocationDuring([] { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_LT(LargestAllocationDuring([] {}), 4096u);
}

// Without a hook the body still runs, the running test fails and the result is
// no bound, so that a "below a limit" check fails too.
TEST(AllocationWatch, NoHookFailsTheCheck)
{
    bool ran = false;
    std::size_t largest = 0;
    {
        NoAllocationHookScope noHook;
        EXPECT_FALSE(CanWatchAllocations());
        EXPECT_NONFATAL_FAILURE(largest = LargestAllocationDuring([&] { ran = true; }), "cannot watch its allocations");
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(largest, SIZE_MAX);
    EXPECT_TRUE(CanWatchAllocations());
}
