#include "SystemFolders.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

#include "PathMap.h"
#include "Win32Error.h"

// --- Folders of the system ------------------------------------------------------------

namespace {

// path as a folder of this user only (mode 0700), made when missing.
bool MakePrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return (st.st_mode & 07777) == 0700 || ::chmod(path.c_str(), 0700) == 0;
}

// path and each missing folder above it made as folders of this user only
// (mode 0700); folders that exist are left as they are. Nothing is reported:
// a folder that cannot be made is found missing by its users.
void MakeFoldersPrivate(const std::string& path)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) == 0) return;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) MakeFoldersPrivate(path.substr(0, slash));
    ::mkdir(path.c_str(), 0700);
}

// An absolute Linux path without a final slash (but "/").
std::string AbsoluteSetting(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::string();
    std::string path(value);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::mutex g_runTempLock;
std::string g_runTemp;  // guarded by g_runTempLock

std::string LinuxTempFolder()
{
    {
        std::lock_guard<std::mutex> guard(g_runTempLock);
        if (!g_runTemp.empty()) return g_runTemp;
    }
    const std::string set = AbsoluteSetting("VELMORA_TEMP");
    if (!set.empty()) return MakePrivateFolder(set) ? set : std::string();
    std::string base = AbsoluteSetting("TMPDIR");
    if (base.empty()) base = "/tmp";
    const std::string shared = JoinLinuxPath(base, "velmora-" + std::to_string(::geteuid()));
    if (MakePrivateFolder(shared)) return shared;
    // Only a name taken by someone else gets a folder of this process; a
    // folder that could not be made is an error.
    const int err = errno;
    struct stat st;
    if (::lstat(shared.c_str(), &st) != 0) {
        SetLastError(Win32ErrorFromErrno(err, shared));
        return std::string();
    }
    static std::mutex lock;
    static std::string own;
    std::lock_guard<std::mutex> guard(lock);
    if (own.empty() || !MakePrivateFolder(own)) {
        std::string pattern = shared + "-XXXXXX";
        const bool first = own.empty();
        own = ::mkdtemp(pattern.data()) ? pattern : std::string();
        if (own.empty()) SetLastError(Win32ErrorFromErrno(errno, shared));
        // Removed at exit when nothing is left in it.
        if (first && !own.empty()) std::atexit([] { ::rmdir(own.c_str()); });
    }
    return own;
}

std::string LinuxWindowsFolder()
{
    std::string folder = AbsoluteSetting("VELMORA_WINDOWS_DIR");
    if (!folder.empty()) return folder;
    std::string data = AbsoluteSetting("XDG_DATA_HOME");
    if (data.empty()) {
        const std::string home = AbsoluteSetting("HOME");
        if (home.empty()) return {};
        data = JoinLinuxPath(home, ".local/share");
    }
    return JoinLinuxPath(data, "velmora/windows");
}

}  // namespace

CString GetCurrentFolder() { return UnmapPath(CurrentLinuxFolder()); }

void SetTempFolder(const CString& folder)
{
    std::string path = folder.IsEmpty() ? std::string() : MapPath(folder.c_str());
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::lock_guard<std::mutex> guard(g_runTempLock);
    g_runTemp = path;
}

CString GetTempFolder()
{
    const std::string folder = LinuxTempFolder();
    return folder.empty() ? CString() : UnmapPath(folder + "/");
}

CString GetWindowsFolder()
{
    const std::string folder = LinuxWindowsFolder();
    if (folder.empty()) return CString();
    MakeFoldersPrivate(folder);
    return UnmapPath(folder);
}

CString GetSystemFolder()
{
    std::string folder = AbsoluteSetting("VELMORA_SYSTEM_DIR");
    if (folder.empty()) {
        folder = LinuxWindowsFolder();
        if (folder.empty()) return CString();
        folder = JoinLinuxPath(folder, "system32");
    }
    return UnmapPath(folder);
}

CString GetModuleFilePath(const void* address)
{
    std::string file;
    bool program = address == nullptr;
    if (address) {
        Dl_info info{};
        struct link_map* module = nullptr;
        if (::dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 || !module) {
            SetLastError(ERROR_INVALID_HANDLE);
            return CString();
        }
        // The program's entry has no name.
        if (module->l_name && module->l_name[0]) file = module->l_name;
        else program = true;
    }
    if (program) {
        std::string buf(4096, '\0');
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n > 0 && static_cast<size_t>(n) < buf.size()) file.assign(buf.data(), static_cast<size_t>(n));
    }
    if (file.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return CString();
    }
    return UnmapPath(file);
}

