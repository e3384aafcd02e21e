#include "PathMap.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

#include "CFile.h"
#include "CSaveFile.h"
#include "CodePage.h"

namespace {

constexpr DWORD kErrorInvalidFunction = 1;

// --- ANSI code page <-> UTF-8 ----------------------------------------------

// Next code point of UTF-8 text; a byte that starts no valid sequence stands
// for itself in 0xDC80-0xDCFF, so that invalid names still compare.
char32_t DecodeUtf8(std::string_view s, size_t& i)
{
    const unsigned char b = static_cast<unsigned char>(s[i]);
    auto invalid = [&]() { ++i; return static_cast<char32_t>(0xDC00 + b); };
    if (b < 0x80) { ++i; return b; }
    int extra;
    char32_t c;
    if (b >= 0xC2 && b <= 0xDF) { extra = 1; c = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { extra = 2; c = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF4) { extra = 3; c = b & 0x07; }
    else return invalid();
    if (i + static_cast<size_t>(extra) >= s.size()) return invalid();
    for (int k = 1; k <= extra; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((t & 0xC0) != 0x80) return invalid();
        c = (c << 6) | (t & 0x3F);
    }
    if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)))
        return invalid();
    i += static_cast<size_t>(extra) + 1;
    return c;
}

bool IsAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string AnsiToUtf8(std::string_view s)
{
    if (IsAscii(s)) return std::string(s);
    std::u16string wide;
    const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n > 0) {
        wide.resize(static_cast<size_t>(n));
        MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), wide.data(), n);
    } else {
        for (char c : s) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    std::string out;
    for (size_t i = 0; i < wide.size();) AppendUtf8(out, NextCodePoint(wide.data(), wide.size(), i));
    return out;
}

// What the code page lacks becomes '?'.
std::string Utf8ToAnsi(std::string_view s)
{
    if (IsAscii(s)) return std::string(s);
    std::u16string wide;
    for (size_t i = 0; i < s.size();) {
        char32_t c = DecodeUtf8(s, i);
        if (c >= 0x10000) {
            c -= 0x10000;
            wide += static_cast<char16_t>(0xD800 + (c >> 10));
            c = 0xDC00 + (c & 0x3FF);
        }
        wide += static_cast<char16_t>(c);
    }
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string(wide.size(), '?');
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// --- Case-blind names -------------------------------------------------------

// Upper case of the letters of the Latin, Greek and Cyrillic alphabets.
char32_t FoldCase(char32_t c)
{
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x137 && c != 0x131) return c & ~1u;
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
    if (c >= 0x14A && c <= 0x177) return c & ~1u;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
    if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return c - 0x20;
    if (c == 0x3C2) return 0x3A3;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

std::u32string FoldedName(std::string_view utf8)
{
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) out += FoldCase(DecodeUtf8(utf8, i));
    return out;
}

// '*' and '?' over folded names; a final ".*" also matches no extension.
bool WildMatch(const std::u32string& pat, const std::u32string& name)
{
    size_t p = 0, n = 0, starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == U'?' || pat[p] == name[n])) { ++p; ++n; }
        else if (p < pat.size() && pat[p] == U'*') { starP = p++; starN = n; }
        else if (starP != std::u32string::npos) { p = starP + 1; n = ++starN; }
        else return false;
    }
    while (p < pat.size() && pat[p] == U'*') ++p;
    if (p == pat.size()) return true;
    return pat.size() - p == 2 && pat[p] == U'.' && pat[p + 1] == U'*';
}

// --- Drive map --------------------------------------------------------------

struct Drive {
    bool mapped = false;
    std::string root;
    UINT kind = DRIVE_UNKNOWN;  // as stated; DRIVE_UNKNOWN: from the file system
};

struct DriveMap {
    std::mutex lock;
    bool loaded = false;
    std::array<Drive, 26> drives;
};

DriveMap& Drives()
{
    static DriveMap map;
    return map;
}

int DriveIndex(char drive)
{
    if (drive >= 'a' && drive <= 'z') return drive - 'a';
    if (drive >= 'A' && drive <= 'Z') return drive - 'A';
    return -1;
}

// Absolute, without a final slash (but "/").
std::string CleanRoot(std::string root)
{
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

bool KindFromWord(std::string word, UINT* kind)
{
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const struct { const char* word; UINT kind; } kinds[] = {
        {"fixed", DRIVE_FIXED}, {"removable", DRIVE_REMOVABLE}, {"remote", DRIVE_REMOTE},
        {"cdrom", DRIVE_CDROM}, {"ramdisk", DRIVE_RAMDISK},
    };
    for (const auto& k : kinds)
        if (word == k.word) { *kind = k.kind; return true; }
    return false;
}

// Caller holds the lock.
void LoadDrives(DriveMap& map)
{
    map.drives = {};
    map.drives['C' - 'A'] = Drive{true, "/", DRIVE_UNKNOWN};
    map.loaded = true;
    const char* setting = std::getenv("VELMORA_DRIVES");
    if (!setting) return;
    std::string_view rest(setting);
    while (!rest.empty()) {
        const size_t semi = rest.find(';');
        std::string entry(rest.substr(0, semi));
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
        while (!entry.empty() && entry.back() == ' ') entry.pop_back();
        if (entry.size() < 2 || entry[1] != '=' || DriveIndex(entry[0]) < 0) continue;
        std::string root = entry.substr(2);
        UINT kind = DRIVE_UNKNOWN;
        const size_t colon = root.rfind(':');
        if (colon != std::string::npos && KindFromWord(root.substr(colon + 1), &kind)) root.erase(colon);
        Drive& d = map.drives[static_cast<size_t>(DriveIndex(entry[0]))];
        if (root.empty()) d = Drive{};
        else if (root[0] == '/') d = Drive{true, CleanRoot(root), kind};
    }
}

std::array<Drive, 26> DriveSnapshot()
{
    DriveMap& map = Drives();
    std::lock_guard<std::mutex> guard(map.lock);
    if (!map.loaded) LoadDrives(map);
    return map.drives;
}

// The kind of drive k with root as its folder, when the map does not state it.
UINT FileSystemKind(int k, const std::string& root)
{
    if (k < 2) return DRIVE_REMOVABLE;  // A: and B:
    struct statfs fs;
    if (::statfs(root.c_str(), &fs) != 0) return DRIVE_FIXED;
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0x9660:      // iso9660
    case 0x15013346:  // udf
        return DRIVE_CDROM;
    case 0x6969:      // nfs
    case 0xFF534D42:  // cifs
    case 0xFE534D42:  // smb2
    case 0x517B:      // smb
        return DRIVE_REMOTE;
    default:
        return DRIVE_FIXED;
    }
}

UINT KindOf(int k, const Drive& d) { return d.kind != DRIVE_UNKNOWN ? d.kind : FileSystemKind(k, d.root); }

// --- Linux path helpers -----------------------------------------------------

bool IsSep(char c) { return c == '\\' || c == '/'; }

std::string Join(const std::string& dir, const std::string& name)
{
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string ParentOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LinuxCurrentFolder()
{
    std::string buf(256, '\0');
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) return std::string(buf.c_str());
        if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
}

// "/a/./b/../c" -> "/a/c"; the path is absolute.
std::string Normalized(const std::string& abs)
{
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < abs.size()) {
        size_t j = abs.find('/', i);
        if (j == std::string::npos) j = abs.size();
        const std::string part = abs.substr(i, j - i);
        if (part == "..") { if (!parts.empty()) parts.pop_back(); }
        else if (!part.empty() && part != ".") parts.push_back(part);
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// Index of the drive whose root holds abs (longest root), or -1.
int DriveOf(const std::array<Drive, 26>& drives, const std::string& abs, size_t* rootLength)
{
    int best = -1;
    size_t bestLen = 0;
    for (int k = 0; k < 26; ++k) {
        const Drive& d = drives[static_cast<size_t>(k)];
        if (!d.mapped) continue;
        const std::string& r = d.root;
        const bool holds = r == "/" || abs == r || (abs.size() > r.size() && abs.compare(0, r.size(), r) == 0 && abs[r.size()] == '/');
        if (holds && (best < 0 || r.size() > bestLen)) { best = k; bestLen = r.size(); }
    }
    if (rootLength) *rootLength = bestLen;
    return best;
}

// The entry of folder that matches name ignoring case (the first in byte order when several do).
std::string FindNoCase(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    const std::u32string want = FoldedName(name);
    std::string best;
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry(e->d_name);
        if (entry == "." || entry == "..") continue;
        if (FoldedName(entry) == want && (best.empty() || entry < best)) best = entry;
    }
    ::closedir(dir);
    return best;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Maps or sets ERROR_PATH_NOT_FOUND and gives false.
bool MapOrFail(const char* path, std::string& out)
{
    bool refused = false;
    out = MapPath(path, &refused);
    if (refused) SetLastError(ERROR_PATH_NOT_FOUND);
    return !refused;
}

BOOL FailWith(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

BOOL FailErrno(int err, const std::string& path) { return FailWith(Win32ErrorFromErrno(err, path)); }

DWORD AttributesOf(const struct stat& st)
{
    DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & 0222) == 0) a |= FILE_ATTRIBUTE_READONLY;
    return a;
}

void FillInfo(const struct stat& st, const std::string& name, FileInfo& info)
{
    info.name = CString(Utf8ToAnsi(name));
    info.attributes = AttributesOf(st);
    info.size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
    info.modifiedTime = static_cast<LONGLONG>(st.st_mtim.tv_sec);
    info.link = false;
}

// Status of path, a link's target's when it has one; false when missing.
bool StatusOf(const std::string& path, const std::string& name, FileInfo& info)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    const bool link = S_ISLNK(st.st_mode);
    if (link) {
        struct stat target;
        if (::stat(path.c_str(), &target) == 0) st = target;
    }
    FillInfo(st, name, info);
    info.link = link;
    return true;
}

// rename() that fails with EEXIST instead of replacing.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    if (Exists(to)) { errno = EEXIST; return -1; }
    return ::rename(from.c_str(), to.c_str());
}

}  // namespace

// --- Drive map ----------------------------------------------------------------

void SetDriveMapping(char drive, const std::string& linuxRoot, UINT kind)
{
    const int k = DriveIndex(drive);
    if (k < 0 || linuxRoot.empty() || linuxRoot[0] != '/') return;
    DriveMap& map = Drives();
    std::lock_guard<std::mutex> guard(map.lock);
    if (!map.loaded) LoadDrives(map);
    map.drives[static_cast<size_t>(k)] = Drive{true, CleanRoot(linuxRoot), kind};
}

void RemoveDriveMapping(char drive)
{
    const int k = DriveIndex(drive);
    if (k < 0) return;
    DriveMap& map = Drives();
    std::lock_guard<std::mutex> guard(map.lock);
    if (!map.loaded) LoadDrives(map);
    map.drives[static_cast<size_t>(k)] = Drive{};
}

void ResetDriveMap()
{
    DriveMap& map = Drives();
    std::lock_guard<std::mutex> guard(map.lock);
    LoadDrives(map);
}

bool GetDriveMapping(char drive, std::string* linuxRoot, UINT* kind)
{
    const int k = DriveIndex(drive);
    if (k < 0) return false;
    const Drive d = DriveSnapshot()[static_cast<size_t>(k)];
    if (!d.mapped) return false;
    if (linuxRoot) *linuxRoot = d.root;
    if (kind) *kind = KindOf(k, d);
    return true;
}

// --- Mapping --------------------------------------------------------------------

namespace {

std::string MapUtf8(const std::string& u, bool* refused)
{
    if (refused) *refused = true;
    if (u.empty()) return {};
    if (u.size() > 1 && IsSep(u[0]) && IsSep(u[1])) return {};  // UNC and device paths

    std::string cur;  // the Linux path built so far
    bool relative = false;
    size_t pos = 0;
    if (u.size() >= 2 && u[1] == ':' && DriveIndex(u[0]) >= 0) {
        if (!GetDriveMapping(u[0], &cur)) return {};
        pos = 2;
    } else if (IsSep(u[0])) {
        const auto drives = DriveSnapshot();
        const int k = DriveOf(drives, LinuxCurrentFolder(), nullptr);
        cur = k < 0 ? "/" : drives[static_cast<size_t>(k)].root;
    } else {
        relative = true;
    }

    // Components, with "." and ".." resolved on the text.
    std::vector<std::string> parts;
    while (pos < u.size()) {
        size_t end = pos;
        while (end < u.size() && !IsSep(u[end])) ++end;
        std::string part = u.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (relative) parts.push_back(part);
            continue;
        }
        if (part.find_first_not_of('.') != std::string::npos) {
            const size_t keep = part.find_last_not_of(". ");
            if (keep != std::string::npos) part.erase(keep + 1);
        }
        parts.push_back(part);
    }

    bool resolving = true;
    for (const std::string& part : parts) {
        const std::string asWritten = Join(cur, part);
        if (!resolving || part == ".." || Exists(asWritten)) {
            cur = asWritten;
            continue;
        }
        const std::string match = FindNoCase(cur, part);
        if (match.empty()) {
            resolving = false;
            cur = asWritten;
        } else {
            cur = Join(cur, match);
        }
    }
    if (cur.empty()) cur = ".";
    if (IsSep(u.back()) && !parts.empty()) cur += "/";
    if (refused) *refused = false;
    return cur;
}

std::string Utf16ToUtf8(const WCHAR* s)
{
    std::string out;
    size_t n = s ? wcslen(s) : 0;
    for (size_t i = 0; i < n;) AppendUtf8(out, NextCodePoint(s, n, i));
    return out;
}

}  // namespace

std::string MapPath(const char* winPath, bool* refused) { return MapUtf8(AnsiToUtf8(winPath ? winPath : ""), refused); }

std::string MapPathW(const WCHAR* winPath, bool* refused) { return MapUtf8(Utf16ToUtf8(winPath), refused); }

CString UnmapPath(const std::string& linuxPath)
{
    if (linuxPath.empty()) return CString();
    const std::string abs = Normalized(linuxPath[0] == '/' ? linuxPath : LinuxCurrentFolder() + "/" + linuxPath);
    const auto drives = DriveSnapshot();
    size_t rootLength = 0;
    const int k = DriveOf(drives, abs, &rootLength);
    if (k < 0) return CString();
    std::string rest = rootLength == 1 ? abs.substr(1) : abs.substr(rootLength);
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    if (!rest.empty() && linuxPath.back() == '/') rest += '/';
    std::replace(rest.begin(), rest.end(), '/', '\\');
    std::string out;
    out += static_cast<char>('A' + k);
    out += ":\\";
    out += Utf8ToAnsi(rest);
    return CString(out);
}

// --- File-system calls -------------------------------------------------------------

DWORD Win32ErrorFromErrno(int err, const std::string& linuxPath)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT:
        if (!linuxPath.empty() && !IsFolder(ParentOf(linuxPath))) return ERROR_PATH_NOT_FOUND;
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EIO: return ERROR_READ_FAULT;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EAGAIN:
    case ENOLCK: return ERROR_LOCK_VIOLATION;
    case ESPIPE: return ERROR_SEEK_ON_DEVICE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return kErrorInvalidFunction;
    }
}

namespace {

DWORD AttributesOfLinux(const std::string& lp)
{
    struct stat st;
    if (::stat(lp.c_str(), &st) != 0) {
        SetLastError(Win32ErrorFromErrno(errno, lp));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

}  // namespace

DWORD GetFileAttributes(const char* path)
{
    std::string lp;
    if (!MapOrFail(path, lp)) return INVALID_FILE_ATTRIBUTES;
    return AttributesOfLinux(lp);
}

DWORD GetFileAttributesW(const WCHAR* path)
{
    bool refused = false;
    const std::string lp = MapPathW(path, &refused);
    if (refused) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOfLinux(lp);
}

BOOL SetFileAttributes(const char* path, DWORD attributes)
{
    std::string lp;
    if (!MapOrFail(path, lp)) return FALSE;
    struct stat st;
    if (::stat(lp.c_str(), &st) != 0) return FailErrno(errno, lp);
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY) mode &= ~static_cast<mode_t>(0222);
    else if ((mode & 0222) == 0) mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && ::chmod(lp.c_str(), mode) != 0) return FailErrno(errno, lp);
    return TRUE;
}

BOOL PathFileExists(const char* path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

BOOL CreateDirectory(const char* path, const void* /*securityAttributes*/)
{
    std::string lp;
    if (!MapOrFail(path, lp)) return FALSE;
    if (::mkdir(lp.c_str(), 0777) != 0) {
        if (errno == ENOENT) return FailWith(ERROR_PATH_NOT_FOUND);
        return FailErrno(errno, lp);
    }
    return TRUE;
}

BOOL RemoveDirectory(const char* path)
{
    std::string lp;
    if (!MapOrFail(path, lp)) return FALSE;
    if (::rmdir(lp.c_str()) != 0) {
        if (errno == ENOTDIR && Exists(lp)) return FailWith(ERROR_DIRECTORY);
        if (errno == EEXIST) return FailWith(ERROR_DIR_NOT_EMPTY);
        return FailErrno(errno, lp);
    }
    return TRUE;
}

BOOL DeleteFile(const char* path)
{
    std::string lp;
    if (!MapOrFail(path, lp)) return FALSE;
    struct stat st;
    if (::lstat(lp.c_str(), &st) != 0) return FailErrno(errno, lp);
    if (S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    if (S_ISREG(st.st_mode)) {
        if ((st.st_mode & 0222) == 0) return FailWith(ERROR_ACCESS_DENIED);
        if (IsFileHeldOpen(lp)) return FailWith(ERROR_SHARING_VIOLATION);
    }
    if (::unlink(lp.c_str()) != 0) return FailErrno(errno, lp);
    return TRUE;
}

BOOL MoveFile(const char* existing, const char* newName)
{
    std::string from, to;
    if (!MapOrFail(existing, from) || !MapOrFail(newName, to)) return FALSE;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return FailErrno(errno, from);
    if (S_ISREG(st.st_mode) && IsFileHeldOpen(from)) return FailWith(ERROR_SHARING_VIOLATION);
    if (to == from) {
        // Only the case of the name changes: the new name as written.
        std::string name = newName;
        while (!name.empty() && IsSep(name.back())) name.pop_back();
        const size_t sep = name.find_last_of("\\/:");
        to = Join(ParentOf(from), AnsiToUtf8(sep == std::string::npos ? name : name.substr(sep + 1)));
        if (to == from) return TRUE;
        if (::rename(from.c_str(), to.c_str()) != 0) return FailErrno(errno, to);
        return TRUE;
    }
    if (RenameNoReplace(from, to) == 0) return TRUE;
    if (errno == EEXIST) return FailWith(ERROR_ALREADY_EXISTS);
    if (errno != EXDEV) return FailErrno(errno, to);
    if (!S_ISREG(st.st_mode)) return FailWith(ERROR_NOT_SAME_DEVICE);
    // Another file system: copy, then remove the original.
    if (!CopyFile(existing, newName, TRUE)) return FALSE;
    if (::unlink(from.c_str()) != 0) {
        const int err = errno;
        ::unlink(to.c_str());
        return FailErrno(err, from);
    }
    return TRUE;
}

BOOL CopyFile(const char* existing, const char* newName, BOOL failIfExists)
{
    std::string from, to;
    if (!MapOrFail(existing, from) || !MapOrFail(newName, to)) return FALSE;
    struct stat st;
    if (::stat(from.c_str(), &st) != 0) return FailErrno(errno, from);
    if (failIfExists && Exists(to)) return FailWith(ERROR_FILE_EXISTS);
    try {
        CFile source(existing, CFile::modeRead | CFile::shareDenyWrite);
        CSaveFile target(newName, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
        std::vector<char> buf(65536);
        for (;;) {
            const UINT n = source.Read(buf.data(), static_cast<UINT>(buf.size()));
            if (n == 0) break;
            target.Write(buf.data(), n);
        }
        target.Commit(failIfExists != FALSE);
    } catch (const CFileException& e) {
        const DWORD code = e.m_lOsError >= 0 ? static_cast<DWORD>(e.m_lOsError) : kErrorInvalidFunction;
        return FailWith(code == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : code);
    }
    ::chmod(to.c_str(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    return TRUE;
}

UINT GetDriveType(const char* rootPath)
{
    std::string root;
    if (!rootPath || !*rootPath) {
        const auto drives = DriveSnapshot();
        const int k = DriveOf(drives, LinuxCurrentFolder(), nullptr);
        if (k < 0) return DRIVE_NO_ROOT_DIR;
        root = drives[static_cast<size_t>(k)].root;
        return IsFolder(root) ? KindOf(k, drives[static_cast<size_t>(k)]) : DRIVE_NO_ROOT_DIR;
    }
    UINT kind = DRIVE_UNKNOWN;
    if (rootPath[1] != ':' || !GetDriveMapping(rootPath[0], &root, &kind)) return DRIVE_NO_ROOT_DIR;
    return IsFolder(root) ? kind : DRIVE_NO_ROOT_DIR;
}

bool GetFileStatus(const char* path, FileInfo& info)
{
    std::string lp;
    if (!MapOrFail(path, lp)) return false;
    if (!StatusOf(lp, BaseName(lp), info)) {
        SetLastError(Win32ErrorFromErrno(errno, lp));
        return false;
    }
    return true;
}

bool FindFiles(const char* pattern, std::vector<FileInfo>& found)
{
    found.clear();
    const std::string text = pattern ? pattern : "";
    const size_t sep = text.find_last_of("\\/");
    size_t nameAt = sep == std::string::npos ? 0 : sep + 1;
    if (sep == std::string::npos && text.size() >= 2 && text[1] == ':') nameAt = 2;
    const std::string folderText = text.substr(0, nameAt);
    const std::u32string want = FoldedName(AnsiToUtf8(text.substr(nameAt)));
    if (want.empty()) return FailWith(ERROR_FILE_NOT_FOUND) != FALSE;

    std::string folder = ".";
    if (!folderText.empty() && !MapOrFail(folderText.c_str(), folder)) return false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
        return false;
    }
    const bool driveRoot = UnmapPath(folder).GetLength() == 3;
    std::vector<std::pair<std::u32string, FileInfo>> hits;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name(e->d_name);
        if (driveRoot && (name == "." || name == "..")) continue;
        std::u32string folded = FoldedName(name);
        if (!WildMatch(want, folded)) continue;
        FileInfo info;
        if (!StatusOf(Join(folder, name), name, info)) continue;
        hits.emplace_back(std::move(folded), std::move(info));
    }
    ::closedir(dir);
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& h : hits) found.push_back(std::move(h.second));
    if (found.empty()) return FailWith(ERROR_FILE_NOT_FOUND) != FALSE;
    return true;
}

// --- Disk space -------------------------------------------------------------------

namespace {

struct TestSpace {
    ULONGLONG total;
    ULONGLONG free;
};

std::mutex& TestSpaceLock()
{
    static std::mutex lock;
    return lock;
}

std::map<int, TestSpace>& TestSpaces()
{
    static std::map<int, TestSpace> spaces;
    return spaces;
}

}  // namespace

void SetTestDiskSpace(char drive, ULONGLONG totalBytes, ULONGLONG freeBytes)
{
    const int k = DriveIndex(drive);
    if (k < 0) return;
    std::lock_guard<std::mutex> guard(TestSpaceLock());
    TestSpaces()[k] = TestSpace{totalBytes, freeBytes};
}

void ClearTestDiskSpace()
{
    std::lock_guard<std::mutex> guard(TestSpaceLock());
    TestSpaces().clear();
}

BOOL GetDiskFreeSpaceEx(const char* path, ULONGLONG* freeToCaller, ULONGLONG* totalBytes, ULONGLONG* totalFree)
{
    std::string lp;
    int k = -1;
    if (!path || !*path) {
        // The root of the current drive.
        const auto drives = DriveSnapshot();
        k = DriveOf(drives, LinuxCurrentFolder(), nullptr);
        if (k < 0) return FailWith(ERROR_PATH_NOT_FOUND);
        lp = drives[static_cast<size_t>(k)].root;
    } else {
        if (path[1] == ':') k = DriveIndex(path[0]);
        // "D:" alone is the drive's root, not its current folder.
        const std::string text = path[1] == ':' && path[2] == '\0' ? std::string(path) + "\\" : std::string(path);
        if (!MapOrFail(text.c_str(), lp)) return FALSE;
    }
    if (k >= 0) {
        std::lock_guard<std::mutex> guard(TestSpaceLock());
        const auto it = TestSpaces().find(k);
        if (it != TestSpaces().end()) {
            if (freeToCaller) *freeToCaller = it->second.free;
            if (totalBytes) *totalBytes = it->second.total;
            if (totalFree) *totalFree = it->second.free;
            return TRUE;
        }
    }
    struct statvfs vs;
    if (::statvfs(lp.c_str(), &vs) != 0) return FailErrno(errno, lp);
    const ULONGLONG unit = vs.f_frsize ? vs.f_frsize : vs.f_bsize;
    if (freeToCaller) *freeToCaller = static_cast<ULONGLONG>(vs.f_bavail) * unit;
    if (totalBytes) *totalBytes = static_cast<ULONGLONG>(vs.f_blocks) * unit;
    if (totalFree) *totalFree = static_cast<ULONGLONG>(vs.f_bfree) * unit;
    return TRUE;
}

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

std::string AbsoluteSetting(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? CleanRoot(value) : std::string();
}

std::string LinuxTempFolder()
{
    const std::string set = AbsoluteSetting("VELMORA_TEMP");
    if (!set.empty()) return MakePrivateFolder(set) ? set : std::string();
    std::string base = AbsoluteSetting("TMPDIR");
    if (base.empty()) base = "/tmp";
    const std::string shared = Join(base, "velmora-" + std::to_string(::geteuid()));
    if (MakePrivateFolder(shared)) return shared;
    // The name is taken by someone else: a folder of this process.
    static std::mutex lock;
    static std::string own;
    std::lock_guard<std::mutex> guard(lock);
    if (own.empty() || !MakePrivateFolder(own)) {
        std::string pattern = shared + "-XXXXXX";
        own = ::mkdtemp(pattern.data()) ? pattern : std::string();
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
        data = Join(home, ".local/share");
    }
    return Join(data, "velmora/windows");
}

}  // namespace

CString GetCurrentFolder() { return UnmapPath(LinuxCurrentFolder()); }

CString GetTempFolder()
{
    const std::string folder = LinuxTempFolder();
    return folder.empty() ? CString() : UnmapPath(folder + "/");
}

CString GetWindowsFolder()
{
    const std::string folder = LinuxWindowsFolder();
    return folder.empty() ? CString() : UnmapPath(folder);
}

CString GetSystemFolder()
{
    std::string folder = AbsoluteSetting("VELMORA_SYSTEM_DIR");
    if (folder.empty()) {
        folder = LinuxWindowsFolder();
        if (folder.empty()) return CString();
        folder = Join(folder, "system32");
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
