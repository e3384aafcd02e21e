/*
 * Loads shared libraries by absolute path and looks up their exports, reporting each failure
 * through a Windows-style last error. A drive-letter path is first turned into a Linux path
 * through the drive map. The file must be a regular file; a 64-bit little-endian ELF image is only
 * passed to dlopen once its program headers and loadable segments lie within the file. Lookups go
 * through dlsym but keep only symbols whose defining file is the handle's own library. The plugin
 * folder comes from an environment setting or the program's own folder, and plugin names are
 * appended to it with ".so".
 */
#include "ModuleLoader.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PathMap.h"
#include "SystemFolders.h"

namespace {

// What is read of a library before it is loaded: its header and program
// headers, which come first.
constexpr size_t kHeadBytes = 4096;

// Absolute: "X:\..." or "X:/..." (through the drive map), or "/..." as a
// Linux path.
bool LinuxPathOf(LPCSTR path, std::string* linux)
{
    // Anything that is not absolute, such as "x.so" or "dir\x.so", ends in false below, so no
    // search path is ever consulted.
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

// The first bytes of the file, and its size.
bool ReadHead(const std::string& linux, std::string* head, unsigned long long* size)
{
    const int fd = ::open(linux.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool read = ::fstat(fd, &st) == 0;
    if (read) {
        head->resize(kHeadBytes);
        size_t got = 0;
        while (got < head->size()) {
            const ssize_t n = ::read(fd, head->data() + got, head->size() - got);
            // An interrupted read is retried; end of file or another error stops the loop, and
            // what was read so far is still reported as success.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        head->resize(got);
        *size = static_cast<unsigned long long>(st.st_size);
    }
    ::close(fd);
    return read;
}

}  // namespace

bool ElfImageWhole(const unsigned char* head, size_t headSize, unsigned long long fileSize)
{
    // Only an image that can be shown to be cut short is refused, so a file that is not ELF, or is
    // another ELF class, passes.
    if (headSize < SELFMAG || std::memcmp(head, ELFMAG, SELFMAG) != 0) return true;
    if (headSize < EI_NIDENT || head[EI_CLASS] != ELFCLASS64 || head[EI_DATA] != ELFDATA2LSB) return true;
    Elf64_Ehdr header;
    if (headSize < sizeof header) return false;
    std::memcpy(&header, head, sizeof header);
    if (header.e_phnum == 0) return true;
    if (header.e_phentsize != sizeof(Elf64_Phdr)) return false;
    const unsigned long long table = static_cast<unsigned long long>(header.e_phnum) * sizeof(Elf64_Phdr);
    // Written as a subtraction so that e_phoff plus the table size cannot overflow; for example
    // e_phoff 64 with 7 entries of 56 bytes needs 392 <= 4096 - 64.
    if (header.e_phoff > headSize || table > headSize - header.e_phoff) return false;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, head + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type != PT_LOAD) continue;
        // A PT_LOAD segment at offset 0x1000 with 0x2000 bytes in a 0x2800-byte file is refused,
        // since 0x2000 > 0x2800 - 0x1000.
        if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset) return false;
    }
    return true;
}

HMODULE LoadLibrary(LPCSTR path)
{
    std::string linux;
    if (!LinuxPathOf(path, &linux)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    struct stat st {};
    // A missing file and a directory both give ERROR_MOD_NOT_FOUND.
    if (::stat(linux.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string head;
    unsigned long long size = 0;
    if (!ReadHead(linux, &head, &size) ||
        !ElfImageWhole(reinterpret_cast<const unsigned char*>(head.data()), head.size(), size)) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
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
        // dladdr names the file that defines the symbol; RTLD_NOLOAD gives that file's handle only
        // if it is already loaded, and the extra reference is dropped at once. A symbol reached
        // through a dependency yields the dependency's handle, which differs from module.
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
    // A failing dlclose gives FALSE without setting the last error.
    return ::dlclose(module) == 0 ? TRUE : FALSE;
}

CString GetPluginFolder()
{
    CString folder;
    const char* setting = std::getenv("VELMORA_PLUGIN_DIR");
    // A relative or empty setting is ignored in favour of the program's folder.
    if (setting && setting[0] == '/') {
        folder = UnmapPath(setting);
    } else {
        folder = GetModuleFilePath(nullptr);
        const int slash = folder.ReverseFind('\\');
        if (slash >= 0) folder = folder.Left(slash);
    }
    // An empty folder, for instance a setting outside every mapped drive, stays empty rather than
    // becoming a lone backslash.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\') folder += '\\';
    return folder;
}

CString GetPluginPath(LPCSTR name)
{
    CString path = GetPluginFolder();
    // An empty folder gives an empty path, not a bare "name.so".
    if (path.IsEmpty()) return path;
    path += name;
    path += ".so";
    return path;
}
