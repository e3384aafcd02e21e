/*
 * Translates between Windows-style paths and Linux paths. A process-wide drive map gives each
 * letter a Linux root and a drive kind; it is loaded lazily under a mutex from VELMORA_DRIVES,
 * with C: at "/" by default. MapUtf8 converts ANSI or UTF-16 input to UTF-8 and resolves "." and
 * ".." on the text. It then finds the components on disk, falling back to a case-blind search of a
 * folder when a name is missing as written, and reports what it saw through PathLook. UnmapPath
 * goes the other way by finding the longest drive root that holds an absolute path. A per-thread
 * set of folders made while a FreshFolderScope lives lets mapping skip that search in folders
 * known to be new.
 */
#include "PathMap.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "CodePage.h"
#include "FailureCause.h"
#include "PathLook.h"
#include "UnicodeChar.h"
#include "Win32Error.h"

namespace {

// --- ANSI code page <-> UTF-8 ----------------------------------------------

// Next code point of UTF-8 text; a byte that starts no valid sequence stands
// for itself in 0xDC80-0xDCFF, so that invalid names still compare.
char32_t DecodeUtf8(std::string_view s, size_t& i)
{
    const size_t at = i;
    const char32_t c = NextUtf8CodePoint(s.data(), s.size(), i);
    // U+FFFD from one byte is an invalid one (its own encoding takes three).
    if (c == 0xFFFD && i == at + 1) return 0xDC00 + static_cast<unsigned char>(s[at]);
    return c;
}

bool IsAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string AnsiToUtf8(std::string_view s)
{
    // Pure ASCII is returned unchanged without a code-page call.
    if (IsAscii(s)) return std::string(s);
    std::u16string wide;
    const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    // The first call only sizes the output; if conversion fails, each byte value becomes its own
    // UTF-16 unit so no text is lost.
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
        // Code points past the BMP become surrogate pairs: U+1F600 minus 0x10000 is 0xF600, giving
        // high 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00. Escaped bad bytes pass as
        // lone low surrogates.
        if (c >= 0x10000) {
            c -= 0x10000;
            wide += static_cast<char16_t>(0xD800 + (c >> 10));
            c = 0xDC00 + (c & 0x3FF);
        }
        wide += static_cast<char16_t>(c);
    }
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    // On failure every UTF-16 unit becomes '?', so the length still matches the unit count.
    if (n <= 0) return std::string(wide.size(), '?');
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// --- Case-blind names -------------------------------------------------------

// Upper case of the letters of the Latin, Greek and Cyrillic alphabets.
char32_t FoldCase(char32_t c)
{
    // For example 'a' (0x61) becomes 'A' (0x41).
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    // In these ranges letters come in pairs. Here clearing the low bit maps the lowercase member
    // to its partner, 0x101 -> 0x100. In the odd-start ranges below the odd member is the
    // uppercase one, so 0x13A -> 0x139.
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
    // Bad bytes survive as their 0xDC80-0xDCFF escapes, so two names compare equal only if their
    // bytes fold alike.
    for (size_t i = 0; i < utf8.size();) out += FoldCase(DecodeUtf8(utf8, i));
    return out;
}

// '*' and '?' over folded names; a final ".*" also matches no extension.
bool WildMatch(const std::u32string& pat, const std::u32string& name)
{
    // starP and starN remember the last '*' and where in the name it began matching, so a mismatch
    // backtracks by letting that star take one more character.
    size_t p = 0, n = 0, starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        // A '*' of the pattern is a wildcard even where the name holds one.
        if (p < pat.size() && pat[p] == U'*') { starP = p++; starN = n; }
        else if (p < pat.size() && (pat[p] == U'?' || pat[p] == name[n])) { ++p; ++n; }
        else if (starP != std::u32string::npos) { p = starP + 1; n = ++starN; }
        else return false;
    }
    while (p < pat.size() && pat[p] == U'*') ++p;
    if (p == pat.size()) return true;
    // For example pattern "FILE.*" against name "FILE": the name runs out with ".*" left over,
    // which this line accepts.
    return pat.size() - p == 2 && pat[p] == U'.' && pat[p + 1] == U'*';
}

// --- Drive map --------------------------------------------------------------

struct Drive {
    // False means the letter is not available, whatever root holds.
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
    // A function-local static, built on first use; its initialisation is thread-safe under the
    // language rules.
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
    // Kind words are compared in lower case, so "CDROM" and "CdRom" both match.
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
    // Every load clears all letters and then maps C: to "/", unless the setting overrides it.
    map.drives = {};
    map.drives['C' - 'A'] = Drive{true, "/", DRIVE_UNKNOWN};
    map.loaded = true;
    // Entries are split at ';', each "L=/root" with an optional ":kind"; for example
    // "D=/mnt/data:remote;E=" maps D: to /mnt/data as remote and unmaps E:.
    const char* setting = std::getenv("VELMORA_DRIVES");
    if (!setting) return;
    std::string_view rest(setting);
    while (!rest.empty()) {
        const size_t semi = rest.find(';');
        std::string entry(rest.substr(0, semi));
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
        while (!entry.empty() && entry.back() == ' ') entry.pop_back();
        // Entries shorter than two characters, without '=' second, or without a letter first are
        // skipped.
        if (entry.size() < 2 || entry[1] != '=' || DriveIndex(entry[0]) < 0) continue;
        std::string root = entry.substr(2);
        UINT kind = DRIVE_UNKNOWN;
        const size_t colon = root.rfind(':');
        // Only a recognised kind word after the last ':' is stripped; in "/mnt/a:b" the colon
        // stays part of the root.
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
    // A copy is returned so that callers work on it without holding the lock.
    if (!map.loaded) LoadDrives(map);
    return map.drives;
}

// The kind of drive k with root as its folder, when the map does not state it.
UINT FileSystemKind(int k, const std::string& root)
{
    if (k < 2) return DRIVE_REMOVABLE;  // A: and B:
    struct statfs fs;
    // When the root cannot be examined, the drive counts as fixed.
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
    // An empty folder gives the bare name, which is then relative to the current folder.
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string ParentOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    // A name without a slash has "." as its parent.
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
        // getcwd fails with ERANGE when the buffer is too small; the buffer doubles until it is
        // past 1 MiB, and any other failure gives "/".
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
        // ".." at the root stays there: "/../a" gives "/a".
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
        // A root matches only on a component boundary, so "/mnt/d" holds "/mnt/d/x" but not
        // "/mnt/data". "/" holds everything, and the longest matching root wins.
        const bool holds = r == "/" || abs == r || (abs.size() > r.size() && abs.compare(0, r.size(), r) == 0 && abs[r.size()] == '/');
        if (holds && (best < 0 || r.size() > bestLen)) { best = k; bestLen = r.size(); }
    }
    if (rootLength) *rootLength = bestLen;
    return best;
}

// The folders the thread made while a FreshFolderScope lives.
struct FreshFolders {
    int scopes = 0;
    std::unordered_set<std::string> folders;  // Linux paths, no trailing slash
};
thread_local FreshFolders t_fresh;

// Nothing counts as fresh outside a scope, even if the set still held it.
bool IsFresh(const std::string& folder) { return t_fresh.scopes > 0 && t_fresh.folders.count(folder) != 0; }

// True when utf8 folds to want; stops at the first character that differs.
bool FoldsTo(std::string_view utf8, const std::u32string& want)
{
    // k counts decoded characters, so "Readme" matches a want of "README" but "Readme2" fails once
    // it has more characters than want.
    size_t k = 0;
    for (size_t i = 0; i < utf8.size(); ++k)
        if (k == want.size() || FoldCase(DecodeUtf8(utf8, i)) != want[k]) return false;
    return k == want.size();
}

// The entry of folder that matches name ignoring case (the first in byte
// order when several do); "" when none does. *error: 0, or the errno of a
// folder that is there but cannot be listed (then nothing is known of a match).
std::string FindNoCase(const std::string& folder, const std::string& name, int* error)
{
    *error = 0;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        // A missing folder, or a path that is not a folder, is not an error: the match is simply
        // empty.
        if (errno != ENOENT && errno != ENOTDIR) *error = errno;
        return {};
    }
    const std::u32string want = FoldedName(name);
    std::string best;
    // readdir signals an error only by returning null with errno set, so errno is cleared first.
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view entry(e->d_name);
        if (entry == "." || entry == ".." || !FoldsTo(entry, want)) continue;
        // Of several case variants the smallest in byte order wins, so the choice does not depend
        // on directory order; "README" wins over "readme".
        if (best.empty() || entry < best) best = entry;
    }
    // A read error is reported only when nothing matched; a match found before the error is kept.
    if (errno != 0 && best.empty()) *error = errno;
    ::closedir(dir);
    return best;
}

// A folder that cannot be listed: the errno stays, the last error and the
// failure cause name the folder and why.
void FolderUnlisted(const std::string& folder, int error)
{
    const DWORD code = Win32ErrorFromErrno(error, folder);
    const std::string shown = folder.empty() ? std::string(".") : folder;
    // Shown as a Windows path when a drive holds the folder, else as the Linux path.
    CString file = UnmapPath(shown);
    if (file.IsEmpty()) file = shown.c_str();
    SetFailureCause(file, "the folder cannot be listed: " + DescribeSystemError(code));
    SetLastError(code);
    // The calls above may change errno, so the folder's own errno is put back last for callers
    // that check it.
    errno = error;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// --- Drive map ----------------------------------------------------------------

void SetDriveMapping(char drive, const std::string& linuxRoot, UINT kind)
{
    const int k = DriveIndex(drive);
    // Bad letters and roots that are empty or relative are ignored without an error.
    if (k < 0 || linuxRoot.empty() || linuxRoot[0] != '/') return;
    DriveMap& map = Drives();
    std::lock_guard<std::mutex> guard(map.lock);
    // Loading first keeps a later lazy load from wiping out this mapping.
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
    // Any letter can be unmapped this way, C: included.
    map.drives[static_cast<size_t>(k)] = Drive{};
}

void ResetDriveMap()
{
    DriveMap& map = Drives();
    std::lock_guard<std::mutex> guard(map.lock);
    // Rereads the environment, dropping every change made through SetDriveMapping and
    // RemoveDriveMapping.
    LoadDrives(map);
}

bool GetDriveMapping(char drive, std::string* linuxRoot, UINT* kind)
{
    const int k = DriveIndex(drive);
    if (k < 0) return false;
    const Drive d = DriveSnapshot()[static_cast<size_t>(k)];
    if (!d.mapped) return false;
    if (linuxRoot) *linuxRoot = d.root;
    // A kind that was not stated is read from the file system on every call.
    if (kind) *kind = KindOf(k, d);
    return true;
}

// --- Mapping --------------------------------------------------------------------

namespace {

std::string MapUtf8(const std::string& u, bool* refused, PathLook* look = nullptr)
{
    if (look) look->state = PathLook::none;
    // Any early return leaves refused true and look at none; both become success only at the end.
    if (refused) *refused = true;
    if (u.empty()) return {};
    // Paths beginning with two separators, such as "\\server\share", are refused.
    if (u.size() > 1 && IsSep(u[0]) && IsSep(u[1])) return {};  // UNC and device paths

    std::string cur;  // the Linux path built so far
    bool relative = false;
    size_t pos = 0;
    // The letter must be mapped. "D:foo" without a separator is taken relative to D:'s root, since
    // pos skips only the letter and colon.
    if (u.size() >= 2 && u[1] == ':' && DriveIndex(u[0]) >= 0) {
        if (!GetDriveMapping(u[0], &cur)) return {};
        pos = 2;
    } else if (IsSep(u[0])) {
        const auto drives = DriveSnapshot();
        const int k = DriveOf(drives, LinuxCurrentFolder(), nullptr);
        cur = k < 0 ? "/" : drives[static_cast<size_t>(k)].root;
    } else {
        // cur stays empty, so the joins below give a relative Linux path.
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
            // ".." pops a real component; with nothing to pop it is dropped in a rooted path but
            // kept in a relative one, so "..\..\a" stays "../../a".
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (relative) parts.push_back(part);
            continue;
        }
        // Trailing dots and spaces are dropped, "name. " -> "name", but a part made only of dots,
        // such as "...", is kept whole.
        if (part.find_first_not_of('.') != std::string::npos) {
            const size_t keep = part.find_last_not_of(". ");
            if (keep != std::string::npos) part.erase(keep + 1);
        }
        parts.push_back(part);
    }

    // Most paths exist as written, or all but their last component does: one
    // look-up of the whole, or of its folder and a search there, gives what
    // the walk below would, with one look-up a component.
    PathLook seen;
    std::string unlisted;  // a folder that could not be listed, and why
    int unlistedError = 0;
    // Fewer than two parts cost no more to walk, and any ".." also sends the path to the walk.
    bool walk = parts.size() < 2;
    for (const std::string& part : parts)
        if (part == "..") walk = true;
    if (!walk) {
        std::string folder = cur;
        for (size_t i = 0; i + 1 < parts.size(); ++i) folder = Join(folder, parts[i]);
        const std::string whole = Join(folder, parts.back());
        const bool exists = ::lstat(whole.c_str(), &seen.st) == 0;
        // errno is read right after lstat, before another call can change it.
        const bool missing = !exists && errno == ENOENT;
        if (exists) {
            cur = whole;
            seen.state = PathLook::found;
        } else if (IsFresh(folder)) {
            cur = whole;
            if (missing) seen.state = PathLook::missing;
        } else if (Exists(folder)) {
            int error = 0;
            const std::string match = FindNoCase(folder, parts.back(), &error);
            cur = match.empty() ? whole : Join(folder, match);
            if (error) {
                unlisted = folder;
                unlistedError = error;
            } else if (match.empty() && missing) {
                seen.state = PathLook::missing;
            }
        } else {
            // The folder itself is missing as written, so the walk below resolves each component
            // in turn.
            walk = true;
        }
    }
    // Once a component has no match, resolving stops and later components are joined as written.
    bool resolving = walk;
    for (size_t i = 0; walk && i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const std::string asWritten = Join(cur, part);
        if (!resolving || part == ".." || Exists(asWritten)) {
            cur = asWritten;
            continue;
        }
        int error = 0;
        const std::string match = FindNoCase(cur, part, &error);
        // A folder that cannot be listed is recorded; the component is then kept as written and
        // resolving stops.
        if (error) {
            unlisted = cur;
            unlistedError = error;
        }
        if (match.empty()) {
            resolving = false;
            cur = asWritten;
        } else {
            cur = Join(cur, match);
        }
    }
    // An empty result comes from a relative path whose parts all cancel, such as "a\..", and
    // stands for the current folder.
    if (cur.empty()) cur.push_back('.');
    if (IsSep(u.back()) && !parts.empty()) {
        cur += "/";
        // "x/" is x itself only for a folder.
        if (seen.state == PathLook::found && !S_ISDIR(seen.st.st_mode)) seen.state = PathLook::none;
        if (seen.state == PathLook::missing) seen.state = PathLook::none;
    }
    // Unlisted overrides any earlier state, because the folder's entries are unknown.
    if (unlistedError) {
        seen.state = PathLook::unlisted;
        seen.error = unlistedError;
    }
    if (look) *look = seen;
    if (refused) *refused = false;
    // The path is still returned and not refused; only the last error, the failure cause and errno
    // tell that a folder could not be listed.
    if (unlistedError) FolderUnlisted(unlisted, unlistedError);
    return cur;
}

std::string Utf16ToUtf8(const WCHAR* s)
{
    std::string out;
    // A null string maps like an empty one, and so is refused.
    size_t n = s ? wcslen(s) : 0;
    for (size_t i = 0; i < n;) AppendUtf8(out, NextCodePoint(s, n, i));
    return out;
}

}  // namespace

std::string MapPath(const char* winPath, bool* refused) { return MapUtf8(AnsiToUtf8(winPath ? winPath : ""), refused); }

std::string MapPathW(const WCHAR* winPath, bool* refused) { return MapUtf8(Utf16ToUtf8(winPath), refused); }

std::string MapPathLooking(const char* winPath, bool* refused, PathLook* look)
{
    return MapUtf8(AnsiToUtf8(winPath ? winPath : ""), refused, look);
}

FreshFolderScope::FreshFolderScope() { ++t_fresh.scopes; }

FreshFolderScope::~FreshFolderScope()
{
    // Only the outermost scope clears the set, so nested scopes share the folders made in any of
    // them.
    if (--t_fresh.scopes == 0) t_fresh.folders.clear();
}

bool FreshFolderScope::Holds(const std::string& linuxFolder)
{
    if (t_fresh.scopes == 0) return false;
    std::string folder = linuxFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return IsFresh(folder);
}

void FreshFolderScope::Made(const std::string& linuxFolder)
{
    // Folders made outside a scope are not remembered.
    if (t_fresh.scopes == 0) return;
    std::string folder = linuxFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    t_fresh.folders.insert(std::move(folder));
}

CString UnmapPath(const std::string& linuxPath)
{
    if (linuxPath.empty()) return CString();
    // A relative path is made absolute against the current folder, and "." and ".." are resolved
    // on the text without looking at the disk.
    const std::string abs = Normalized(linuxPath[0] == '/' ? linuxPath : LinuxCurrentFolder() + "/" + linuxPath);
    const auto drives = DriveSnapshot();
    size_t rootLength = 0;
    const int k = DriveOf(drives, abs, &rootLength);
    // A path that no drive holds gives an empty string.
    if (k < 0) return CString();
    // With D: at "/mnt/d", "/mnt/d/x/y" leaves "/x/y", then "x/y", and becomes "D:\x\y"; the path
    // equal to the root gives "D:\".
    std::string rest = rootLength == 1 ? abs.substr(1) : abs.substr(rootLength);
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    // Normalized drops a trailing slash; it is put back when the input had one, except for the
    // root, which already ends in a backslash.
    if (!rest.empty() && linuxPath.back() == '/') rest += '/';
    std::replace(rest.begin(), rest.end(), '/', '\\');
    std::string out;
    out += static_cast<char>('A' + k);
    out += ":\\";
    out += Utf8ToAnsi(rest);
    return CString(out);
}

// --- For the platform layer ---------------------------------------------------------

std::string PathTextToUtf8(std::string_view ansi) { return AnsiToUtf8(ansi); }

std::string Utf8ToPathText(std::string_view utf8) { return Utf8ToAnsi(utf8); }

std::u32string FoldName(std::string_view utf8) { return FoldedName(utf8); }

bool WildcardMatch(const std::u32string& pattern, const std::u32string& name) { return WildMatch(pattern, name); }

std::string CurrentLinuxFolder() { return LinuxCurrentFolder(); }

// -1 when no drive holds the current Linux folder.
int CurrentDrive() { return DriveOf(DriveSnapshot(), LinuxCurrentFolder(), nullptr); }

std::string JoinLinuxPath(const std::string& dir, const std::string& name) { return Join(dir, name); }

std::string LinuxParentOf(const std::string& path) { return ParentOf(path); }

std::string LinuxNameOf(const std::string& path) { return BaseName(path); }
