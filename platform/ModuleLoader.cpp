#include "ModuleLoader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "PathMap.h"
#include "SystemFolders.h"

namespace {

// Absolute: "X:\..." or "X:/..." (through the drive map), or "/..." as a
// Linux path.
bool LinuxPathOf(LPCSTR path, std::string* linux)
{
    if (!path || !path[0]) return false;
    if (path[0] == '/') {
        *linux = path;
        return true;
    }
    const bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    if (!drive) return false;
    bool refused = false;
    *linux = MapPath(path, &refused);
    return !refused && !linux->empty();
}

}  // namespace

HMODULE LoadLibrary(LPCSTR path)
{
    std::string linux;
    if (!LinuxPathOf(path, &linux)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    struct stat st {};
    if (::stat(linux.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // RTLD_LOCAL: two libraries exporting the same names stay apart.
    void* handle = ::dlopen(linux.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!module || !name || !name[0]) {
        SetLastError(module ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Only the library's own exports, not those of what it links.
    void* symbol = ::dlsym(module, name);
    if (symbol) {
        Dl_info info{};
        void* own = nullptr;
        if (::dladdr(symbol, &info) != 0 && info.dli_fname) {
            own = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
            if (own) ::dlclose(own);
        }
        if (own != static_cast<void*>(module)) symbol = nullptr;
    }
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return ::dlclose(module) == 0 ? TRUE : FALSE;
}

CString GetPluginFolder()
{
    CString folder;
    const char* setting = std::getenv("VELMORA_PLUGIN_DIR");
    if (setting && setting[0] == '/') {
        folder = UnmapPath(setting);
    } else {
        folder = GetModuleFilePath(nullptr);
        const int slash = folder.ReverseFind('\\');
        if (slash >= 0) folder = folder.Left(slash);
    }
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\') folder += '\\';
    return folder;
}

CString GetPluginPath(LPCSTR name)
{
    CString path = GetPluginFolder();
    if (path.IsEmpty()) return path;
    path += name;
    path += ".so";
    return path;
}
