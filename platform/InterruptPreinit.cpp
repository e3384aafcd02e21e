// Linked into a program that watches interrupts: SIGINT, SIGTERM and SIGHUP
// are blocked on the first thread before any library's initialiser runs, so
// that a thread a library starts there inherits the block; they wait, pending,
// for the watcher (WatchInterrupts). It runs before the sanitizers' runtime
// starts: a bare system call on the stack, built without instrumentation.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void BlockInterrupts(int, char**, char**)
{
    // The kernel's signal set: bit n - 1 for signal n.
    unsigned long long set = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1)) | (1ULL << (SIGHUP - 1));
    ::syscall(SYS_rt_sigprocmask, SIG_BLOCK, &set, nullptr, sizeof set);
}

__attribute__((section(".preinit_array"), used)) void (*const g_blockInterrupts)(int, char**, char**) = BlockInterrupts;

}  // namespace
