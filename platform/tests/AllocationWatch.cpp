// The allocation watch of the test programs. A sanitizer owns the heap in its
// builds and offers allocation hooks; elsewhere the test programs replace the
// malloc family with thin wrappers around the C library's own allocator.
#include "AllocationWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
#define VELMORA_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(hwaddress_sanitizer)
#define VELMORA_SANITIZER_HEAP 1
#endif
#endif

namespace {

constinit std::atomic<bool> g_watching{false};
constinit std::atomic<std::size_t> g_largest{0};
constinit std::atomic<bool> g_noHook{false};

// Requests are noted, not only the blocks handed out: a huge request that fails
// is as much a fault as one that succeeds.
inline void Note(std::size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed)) return;
    std::size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

}  // namespace

#ifdef VELMORA_SANITIZER_HEAP

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                          void (*)(const volatile void*)) __attribute__((weak));

namespace {

void OnMalloc(const volatile void*, std::size_t size) { Note(size); }
void OnFree(const volatile void*) {}

bool InstallHook()
{
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks && __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}

}  // namespace

#else

// The C library's allocator under its own names; the definitions below take
// the standard names for the whole program, the C++ runtime's operator new too.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) noexcept
{
    Note(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    std::size_t total;
    Note(__builtin_mul_overflow(count, size, &total) ? SIZE_MAX : total);
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept
{
    Note(size);
    return __libc_realloc(block, size);
}

void free(void* block) noexcept { __libc_free(block); }

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    Note(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
        errno = EINVAL;
        return nullptr;
    }
    Note(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    Note(size);
    void* block = __libc_memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(std::size_t size) noexcept
{
    Note(size);
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept
{
    Note(size);
    return __libc_pvalloc(size);
}
}

namespace {
bool InstallHook() { return true; }
}  // namespace

#endif

namespace {

// Whether allocations made anywhere in the program reach Note: the C++ runtime's
// operator new allocates a block of an unusual size under the watch.
bool ProbeSeen()
{
    constexpr std::size_t kProbe = 123457;
    g_largest = 0;
    g_watching = true;
    void* block = ::operator new(kProbe);
    asm volatile("" : : "g"(block) : "memory");
    ::operator delete(block);
    g_watching = false;
    return g_largest.load() >= kProbe;
}

}  // namespace

bool CanWatchAllocations()
{
    static const bool available = InstallHook() && ProbeSeen();
    return available && !g_noHook.load();
}

std::size_t LargestAllocationDuring(const std::function<void()>& body)
{
    const bool watching = CanWatchAllocations();
    g_largest = 0;
    g_watching = watching;
    struct Stop {
        ~Stop() { g_watching = false; }
    } stop;
    body();
    g_watching = false;
    if (!watching) {
        ADD_FAILURE() << "this test program cannot watch its allocations (no sanitizer hook, no malloc of its own): "
                         "the largest allocation is unknown";
        return SIZE_MAX;
    }
    return g_largest.load();
}

NoAllocationHookScope::NoAllocationHookScope() { g_noHook = true; }
NoAllocationHookScope::~NoAllocationHookScope() { g_noHook = false; }
