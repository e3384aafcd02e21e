/*
 * Gives the running process and thread ids from the Linux kernel.
 */
#include "Process.h"

#include <sys/syscall.h>
#include <unistd.h>

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

// The kernel's thread id, reached through syscall by its number.
DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }
