/*
 * Stands in for unlink across the test program: while g_error is nonzero, removing a path whose
 * last component equals g_name fails with that errno. Other paths go to the next unlink the
 * dynamic linker finds.
 */
#include "RemovalFault.h"

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Set before g_error arms it; plain storage, so that removals at exit find it whole.
char g_name[256];
std::atomic<int> g_error{0};

int RealUnlink(const char* path)
{
    using Unlink = int (*)(const char*);
    static const Unlink real = reinterpret_cast<Unlink>(::dlsym(RTLD_NEXT, "unlink"));
    return real(path);
}

}  // namespace

RemovalFault::RemovalFault(const std::string& name, int error)
{
    // Disarming first stops a concurrent unlink from matching a half-copied name.
    g_error = 0;
    std::strncpy(g_name, name.c_str(), sizeof g_name - 1);
    g_error = error;
}

RemovalFault::~RemovalFault() { g_error = 0; }

extern "C" __attribute__((visibility("default"))) int unlink(const char* path)
{
    if (const int error = g_error.load(); error) {
        const char* slash = std::strrchr(path, '/');
        if (std::strcmp(slash ? slash + 1 : path, g_name) == 0) {
            errno = error;
            return -1;
        }
    }
    return RealUnlink(path);
}
