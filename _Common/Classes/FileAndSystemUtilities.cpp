/*
 * Implements the path, folder, file-test, unique-name and drive helpers on top of Win32 calls and
 * the project's file-system and process wrappers. Narrow path text is read byte by byte through
 * IsLeadByte, so the trail byte of an ANSI double-byte character is never taken for a separator.
 * Separators and LastSeparator carry that rule to AddBackslash, to the splitter Split and to the
 * normalisers. The name, title, extension, folder and drive getters only reassemble Split's four
 * parts. Folder chains are built prefix by prefix through MakeFolder, and the unique-name
 * functions probe numbered candidates upward from 0.
 */
#include "FileAndSystemUtilities.h"

#include "ThreadLogCalls.h"

#include <vector>

#include "CFile.h"
#include "CodePage.h"
#include "FileSystem.h"
#include "PathMap.h"
#include "Process.h"
#include "RegistryStore.h"
#include "SystemFolders.h"
#include "Win32Error.h"

namespace {

constexpr DWORD kFailed = 0xFFFFFFFF;

// Only bytes of 0x80 and above are asked of the active ANSI code page, so an ASCII character never
// counts as a lead byte.
bool IsLeadByte(char c)
{
    const BYTE b = static_cast<BYTE>(c);
    return b >= 0x80 && IsDBCSLeadByteEx(CP_ACP, b);
}

bool IsSeparator(char c, bool slashToo) { return c == '\\' || (slashToo && c == '/'); }

// Start positions of the characters of s that are separators (a trail byte
// of a double-byte character never is one).
std::vector<int> Separators(const CString& s, bool slashToo)
{
    std::vector<int> at;
    const int n = s.GetLength();
    for (int i = 0; i < n; ++i) {
        // A lead byte with a byte behind it swallows that byte, so a trail byte equal to a
        // backslash is never recorded. A lead byte at the very end is tested like any other byte.
        if (IsLeadByte(s[i]) && i + 1 < n) {
            ++i;
            continue;
        }
        if (IsSeparator(s[i], slashToo)) at.push_back(i);
    }
    return at;
}

// Gives -1 when there is none, which callers turn into 0 with + 1, so Left takes nothing and Mid
// takes everything. Only backslashes count unless slashToo is set.
int LastSeparator(const CString& s, bool slashToo = false)
{
    const std::vector<int> at = Separators(s, slashToo);
    return at.empty() ? -1 : at.back();
}

// Goes by the separator scan rather than the last byte, and only a backslash counts.
bool EndsWithBackslash(const CString& s) { return !s.IsEmpty() && LastSeparator(s) == s.GetLength() - 1; }

// The path splitter: drive "C:", folder up to the last separator (either
// kind), name, and extension from the last dot behind that separator.
struct PathParts {
    CString drive, dir, name, ext;
};

// Only a ':' at index 1 makes a drive, so a UNC path has none. Example: C:\a/b\x.tar.gz gives
// drive C:, dir \a/b\, name x.tar and ext .gz; .profile gives an empty name and ext .profile.
PathParts Split(const char* path)
{
    PathParts p;
    CString s(path);
    if (s.GetLength() >= 2 && s[1] == ':') {
        p.drive = s.Left(2);
        s = s.Mid(2);
    }
    const int sep = LastSeparator(s, true);
    p.dir = s.Left(sep + 1);
    const CString file = s.Mid(sep + 1);
    int dot = -1;
    for (int i = 0; i < file.GetLength(); ++i) {
        if (IsLeadByte(file[i]) && i + 1 < file.GetLength()) ++i;
        else if (file[i] == '.') dot = i;
    }
    p.name = dot < 0 ? file : file.Left(dot);
    p.ext = dot < 0 ? CString() : file.Mid(dot);
    return p;
}

CString DottedExt(const char* ext)
{
    CString e(ext);
    if (!e.IsEmpty() && e[0] != '.') e = "." + e;
    return e;
}

// Wide forms of the splitter's extension and dotting.
CxWString WideExt(const CxWString& path)
{
    const int n = path.GetLength();
    int start = 0;
    if (n >= 2 && path[1] == u':') start = 2;
    for (int i = start; i < n; ++i)
        if (path[i] == u'\\' || path[i] == u'/') start = i + 1;
    int dot = -1;
    for (int i = start; i < n; ++i)
        if (path[i] == u'.') dot = i;
    return dot < 0 ? CxWString() : path.Mid(dot);
}

bool AttributesSay(DWORD attributes, bool folder)
{
    // True only when the attributes could be read and the directory bit matches the wanted kind,
    // so FileExists is false for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

// A value of the user's "Shell Folders" key.
CString ShellFolder(const char* value)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                     KEY_ALL_ACCESS, &key) != static_cast<LSTATUS>(ERROR_SUCCESS))
        return CString();
    char buffer[MAX_PATH + 1] = {};  // 260 bytes and a zero behind them
    DWORD size = MAX_PATH;
    DWORD type = 0;
    const LSTATUS status = RegQueryValueEx(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != static_cast<LSTATUS>(ERROR_SUCCESS)) return CString();
    return AddBackslash(buffer);
}

// The folder exists or was made, by this call or meanwhile by another.
bool MakeFolder(const CString& folder)
{
    if (DirectoryExists(folder) || CreateDirectory(folder)) return true;
    // Made by another meanwhile; else the make's cause stays the last error.
    const DWORD error = GetLastError();
    const int cause = GetLastErrno();
    if (DirectoryExists(folder)) return true;
    SetLastError(Win32ErrorWithErrno(error, cause));
    return false;
}

DWORD Kilobytes(ULONGLONG bytes)
{
    // Rounded down and clamped one below kFailed: 5 TiB is 5 x 2^30 KB, beyond a DWORD, so it
    // comes back as 0xFFFFFFFE.
    const ULONGLONG kb = bytes / 1024;
    return kb >= kFailed ? kFailed - 1 : static_cast<DWORD>(kb);
}

}  // namespace

// --- Folders of the system ----------------------------------------------------

CString GetCurrentDir() { return AddBackslash(GetCurrentFolder()); }

CString GetWindowsDir() { return AddBackslash(GetWindowsFolder()); }

CString GetSystemDir() { return AddBackslash(GetSystemFolder()); }

CString GetTempDir() { return AddBackslash(GetTempFolder()); }

CString GetDesktopDir() { return ShellFolder("Desktop"); }

CString GetStartMenuDir() { return ShellFolder("Start Menu"); }

CString GetStartupDir() { return ShellFolder("Startup"); }

CString GetModulePath(const void* module) { return GetModuleFilePath(module); }

CString GetModuleDir(const void* module)
{
    const CString path = GetModulePath(module);
    if (path.IsEmpty()) return CString();
    return GetFileDir(path);
}

CString GetUniqueSubDir(const CString& sub, bool perThread)
{
    // Example: sub work with perThread in process 12, thread 34 gives <temp>\work\p12t34\.
    CString folder = GetTempDir();
    if (!sub.IsEmpty()) folder += sub + "\\";
    if (perThread) {
        CString ids;
        ids.Format("p%ldt%ld\\", static_cast<LONG>(GetCurrentProcessId()), static_cast<LONG>(GetCurrentThreadId()));
        folder += ids;
    }
    CreateDirectoryPath(folder);
    return folder;
}

// --- Path text ------------------------------------------------------------------

CString AddBackslash(const char* path)
{
    CString s(path);
    // A path ending in a double-byte character whose trail byte is a backslash still gets one
    // added. A trailing slash is no backslash, so a/ becomes a/\.
    if (!s.IsEmpty() && !EndsWithBackslash(s)) s += '\\';
    return s;
}

CString GetFileName(const char* path)
{
    const PathParts p = Split(path);
    return p.name + p.ext;
}

CString GetFileTitle(const char* path) { return Split(path).name; }

CString GetFileExt(const char* path) { return Split(path).ext; }

CxWString GetFileExt(const CxWString& path) { return WideExt(path); }

CString GetFileDir(const char* path)
{
    const PathParts p = Split(path);
    // Drive and folder are joined before AddBackslash: a\b.txt gives a\, and a bare name gives
    // empty text.
    return AddBackslash(p.drive + p.dir);
}

CString GetFileDrive(const char* path) { return Split(path).drive; }

CString ChangeFileExt(const char* path, const char* ext)
{
    const PathParts p = Split(path);
    // Only the last extension is replaced: C:\d\x.tar.gz with zip gives C:\d\x.tar.zip, and an
    // empty ext removes it.
    return p.drive + p.dir + p.name + DottedExt(ext);
}

bool HasFileExt(const char* path, const char* ext)
{
    const CString want = DottedExt(ext);
    if (want.IsEmpty()) return false;
    // The whole last extension is compared, so a.tar.gz has gz but not tar.gz.
    return GetFileExt(path).CompareNoCase(want) == 0;
}

bool HasFileExt(const CxWString& path, const CxWString& ext)
{
    if (ext.IsEmpty()) return false;
    CxWString want(ext);
    if (want[0] != u'.') want = CxWString(u".") + want;
    return WideExt(path).CompareNoCase(want) == 0;
}

CString GetParentDir(const char* path)
{
    CString s(path);
    if (EndsWithBackslash(s)) s = s.Left(s.GetLength() - 1);
    return s.Left(LastSeparator(s) + 1);
}

CString GetRelativePath(const char* folder, const char* path)
{
    const CString f = AddBackslash(folder);
    const CString p(path);
    // A plain text comparison: folder C:\a and path C:\a\b\c.txt give b\c.txt. A path equal to the
    // folder gives empty text, as does one outside it.
    if (p.GetLength() < f.GetLength() || p.Left(f.GetLength()).CompareNoCase(f) != 0) return CString();
    return p.Mid(f.GetLength());
}

bool ResolveRelativePath(const CString& base, const CString& rel, CString& out)
{
    // Pieces of rel between separators (either kind). The leading ".." go up
    // from base; behind the first name a ".." takes back a name of rel, and
    // one with no name left to take back would leave the folder the leading
    // ones reached: refused.
    std::vector<CString> names;
    int ups = 0;
    bool leading = true;
    bool folder = false;  // rel names a folder: it ends with a separator, "." or ".."
    // The length closes the list, so the last piece is read even with no separator behind it.
    std::vector<int> ends = Separators(rel, true);
    ends.push_back(rel.GetLength());
    int start = 0;
    for (const int end : ends) {
        const CString piece = rel.Mid(start, end - start);
        start = end + 1;
        folder = true;
        if (piece.IsEmpty() || piece == ".") continue;
        if (piece == "..") {
            if (!names.empty()) names.pop_back();
            else if (leading) ++ups;
            else return false;
            continue;
        }
        leading = false;
        folder = false;
        names.push_back(piece);
    }

    CString b = AddBackslash(base);
    // Runs ups + 1 times because b ends with a backslash, and the first pass only cuts that
    // backslash. Example: base C:\x\y with rel ..\z turns b into C:\x\y, then C:\x, and out is
    // C:\x\z.
    for (int i = 0; i <= ups; ++i) {
        const int sep = LastSeparator(b);
        if (sep < 0) return false;
        b = b.Left(sep);
    }
    CString rest;
    for (const CString& name : names) {
        if (!rest.IsEmpty()) rest += '\\';
        rest += name;
    }
    if (folder && !rest.IsEmpty()) rest += '\\';
    out = AddBackslash(b) + rest;
    return true;
}

CString NormalizePath(const char* path)
{
    const CString s = ConvertSlashes(path, true);
    CString root;
    if (s.Left(2) == "\\\\") root = "\\\\";
    else if (s.GetLength() >= 3 && s[1] == ':' && s[2] == '\\') root = s.Left(3);
    else if (s.Left(2) == ".\\") root = ".\\";
    else if (s.Left(3) == "..\\") root = "..\\";
    const bool relativeRoot = root == ".\\" || root == "..\\";

    // Pieces behind the root, each with its backslash; the first kept ones
    // are the leading "..\" of a relative path, which stay.
    std::vector<CString> pieces;
    size_t kept = 0;
    int start = root.GetLength();
    for (int sep : Separators(s, false)) {
        if (sep < start) continue;
        const CString piece = s.Mid(start, sep - start + 1);
        start = sep + 1;
        if (piece == ".\\") continue;
        if (piece != "..\\") pieces.push_back(piece);
        else if (pieces.size() > kept) pieces.pop_back();
        else if (relativeRoot) {
            pieces.push_back(piece);
            ++kept;
        }
        // Else nothing is left to go up from: dropped.
    }
    CString out = root;
    for (const CString& piece : pieces) out += piece;
    // The text behind the last backslash is added unchanged: C:/a/./b/../c gives C:\a\c, but the
    // final .. of C:\a\.. has no backslash and stays.
    return out + s.Mid(start);
}

CString ConvertSlashes(const char* path, bool toBackslash)
{
    CString s(path);
    const char from = toBackslash ? '/' : '\\';
    const char to = toBackslash ? '\\' : '/';
    for (int i = 0; i < s.GetLength(); ++i) {
        if (IsLeadByte(s[i]) && i + 1 < s.GetLength()) ++i;
        else if (s[i] == from) s.SetAt(i, to);
    }
    return s;
}

bool IsUNCPath(const char* path)
{
    const CString s(path);
    return s.GetLength() >= 3 && s[0] == '\\' && s[1] == '\\';
}

CString GetPathAsOnDisk(const char* path)
{
    // Walks up from the whole path: each step cuts the last name off rest, looks that prefix up
    // and puts its found spelling in front. A two-character prefix such as c:, or an empty or
    // unfound one, ends the walk and is kept as typed. Example: c:\dir\file.txt can become
    // c:\Dir\File.txt.
    CString rest(path);
    if (rest.Left(2) == "\\\\") return rest;
    std::vector<FileInfo> found;
    if (!FindFiles(rest, found)) return CString();
    CString out = found.front().name;
    for (;;) {
        const int sep = LastSeparator(rest);
        if (sep < 0) break;
        rest = rest.Left(sep);
        if (rest.GetLength() == 2) {
            out = rest + "\\" + out;
            break;
        }
        if (rest.IsEmpty() || !FindFiles(rest, found)) {
            out = rest + "\\" + out;
            break;
        }
        out = found.front().name + "\\" + out;
    }
    return out;
}

bool IsSameFile(const char* a, const char* b)
{
    // A missing path gives empty text, and two empty texts are equal, which the closing
    // FileExists(a) rules out. As FileExists is false for folders, two folders never match.
    CString x = GetPathAsOnDisk(NormalizePath(a));
    CString y = GetPathAsOnDisk(NormalizePath(b));
    x.MakeLower();
    y.MakeLower();
    return x == y && FileExists(a);
}

// --- Tests on files and folders ---------------------------------------------------

bool FileExists(const char* path) { return AttributesSay(GetFileAttributes(path), false); }

bool FileExists(const CxWString& path) { return AttributesSay(GetFileAttributesW(path.GetString()), false); }

bool DirectoryExists(const char* path) { return AttributesSay(GetFileAttributes(path), true); }

DWORD GetFileSizeByName(const char* path)
{
    std::vector<FileInfo> found;
    if (!FindFiles(path, found)) return kFailed;
    // The size is cut to its low 32 bits, so a file of 4 GiB plus 10 bytes reads as 10.
    return static_cast<DWORD>(found.front().size);
}

bool IsReadOnly(const char* path)
{
    const DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

bool SetReadOnly(const char* path, bool readOnly)
{
    const DWORD a = GetFileAttributes(path);
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    if (((a & FILE_ATTRIBUTE_READONLY) != 0) == readOnly) return true;
    const DWORD wanted = readOnly ? (a | FILE_ATTRIBUTE_READONLY) : (a & ~FILE_ATTRIBUTE_READONLY);
    return SetFileAttributes(path, wanted) != FALSE;
}

CTime GetFileModTime(const char* path)
{
    FileInfo info;
    if (!GetFileStatus(path, info)) return CTime();
    return CTime(info.modifiedTime);
}

CString FindFileWithSuffix(const char* base, const CStringArray& suffixes)
{
    for (int i = 0; i < suffixes.GetSize(); ++i) {
        const CString candidate = CString(base) + suffixes[i];
        if (FileExists(candidate)) return candidate;
    }
    return CString();
}

CString FindImageFile(const char* base)
{
    CStringArray suffixes;
    for (const char* s : {".png", ".bmp", ".dib", ".jpg", ".jpeg", ".pcx", ".gif"}) suffixes.Add(s);
    return FindFileWithSuffix(base, suffixes);
}

// --- Creating and deleting ----------------------------------------------------------

bool CreateDirectoryPath(const char* path)
{
    const CString p = AddBackslash(path);
    const std::vector<int> seps = Separators(p, false);
    if (seps.empty()) return false;
    size_t next = 0;  // the separator that ends the prefix
    if (p[0] == '\\') {
        // "\\server\": the prefix of a network path.
        if (p.GetLength() < 2 || p[1] != '\\' || seps.size() < 3 || seps[1] != 1) return false;
        next = 2;
    }
    CString prefix = p.Left(seps[next] + 1);
    if (p[0] == '\\' || (prefix.GetLength() == 3 && prefix[1] == ':')) {
        // A server or a drive root is not made; with nothing behind it, it must be there.
        if (next + 1 == seps.size()) return DirectoryExists(prefix);
    } else if (!MakeFolder(prefix)) {
        // A relative first folder ("new\") is made too.
        return false;
    }
    for (size_t i = next + 1; i < seps.size(); ++i) {
        prefix = p.Left(seps[i] + 1);
        if (!MakeFolder(prefix)) return false;
    }
    return true;
}

CString GetUniqueFileName(const char* ext, const char* folder, const char* prefix)
{
    const CString f = folder ? CString(folder) : GetTempDir();
    const CString pre = prefix ? prefix : "~AT";
    const CString e = ext ? ext : "tmp";
    for (LONG n = 0;; ++n) {
        CString name;
        name.Format("%ld.", n);
        const CString candidate = f + pre + name + e;
        // At n = 0x7FFFFFFF that name comes back whether or not it exists, so n never overflows.
        if (!FileExists(candidate) || n == 0x7FFFFFFF) return candidate;
    }
}

CString CreateUniqueFile(CFile& file, const char* ext, const char* folder, const char* prefix, LONG* next)
{
    const CString f = folder ? CString(folder) : GetTempDir();
    const CString pre = prefix ? prefix : "~AT";
    const CString e = ext ? ext : "tmp";
    // Starts at *next only when it is positive, else at 0, and stops before 0x7FFFFFFF so n + 1
    // still fits. Example: *next of 5 tries ~AT5.tmp first and, once it is created, sets *next to
    // 6.
    for (LONG n = next && *next > 0 ? *next : 0; n < 0x7FFFFFFF; ++n) {
        CString candidate;
        candidate.Format("%s%s%ld.%s", f.c_str(), pre.c_str(), n, e.c_str());
        CFileException error;
        if (file.Open(candidate, CFile::modeCreateNew | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary,
                      &error)) {
            if (next) *next = n + 1;
            return candidate;
        }
        // Only a taken name moves on to the next number. Any other refusal, such as a missing
        // folder or denied access, ends the search with empty text.
        if (error.m_lOsError != static_cast<LONG>(ERROR_FILE_EXISTS)) break;
    }
    return CString();
}

CString CreateUniqueTempDir(const char* parent)
{
    const CString p = AddBackslash(parent ? CString(parent) : GetTempDir());
    if (p.IsEmpty() || !CreateDirectoryPath(p)) return CString();
    // One atomic creation per candidate: a name taken meanwhile is passed over.
    for (LONG n = 0; n < 0x7FFFFFFF; ++n) {
        CString candidate;
        candidate.Format("%s~AT%ld", p.c_str(), n);
        if (CreateDirectory(candidate)) return candidate + "\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return CString();
}

bool DeleteFileForce(const char* path)
{
    FileInfo info;
    // A link has no attributes of its own: its target's stay.
    if (GetFileStatus(path, info) && !info.link && (info.attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributes(path, info.attributes & ~FILE_ATTRIBUTE_READONLY);
    try {
        CFile::Remove(path);
    } catch (const CFileException& e) {
        LogSetField(8, path);
        LogException(881, e);
        return false;
    }
    return true;
}

// --- Drives ------------------------------------------------------------------------------

int GetDriveKind(const char* path)
{
    const CString s(path);
    // A UNC prefix is answered first. Otherwise only the first character counts, so d, D: and d:\x
    // all ask about D:\.
    if (s.Left(2) == "\\\\") return 3;
    if (s.IsEmpty()) return 0;
    const char letter = AnsiToUpper(s[0]);
    if (letter < 'A' || letter > 'Z') return 0;
    const char root[] = {letter, ':', '\\', '\0'};
    switch (GetDriveType(root)) {
    case DRIVE_REMOVABLE: return letter == 'A' || letter == 'B' ? 1 : 5;
    case DRIVE_FIXED:
    case DRIVE_RAMDISK: return 2;
    case DRIVE_REMOTE: return 3;
    case DRIVE_CDROM: return 4;
    default: return 0;
    }
}

int GetDriveRoots(CStringArray& roots)
{
    roots.RemoveAll();
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        CString root;
        root.Format("%c:\\", letter);
        const int kind = GetDriveKind(root);
        if (kind == 4 || kind == 5) roots.Add(root);
    }
    return static_cast<int>(roots.GetSize());
}

DWORD GetDiskSpaceKB(const CString& path, DWORD* freeKB)
{
    const CString drive = GetFileDrive(path);
    ULONGLONG total = 0, free = 0;
    if (!DirectoryExists(drive + "\\") || !GetDiskFreeSpaceEx(drive, nullptr, &total, &free)) {
        if (freeKB) *freeKB = kFailed;
        return kFailed;
    }
    if (freeKB) *freeKB = Kilobytes(free);
    return Kilobytes(total);
}

void AttachClassesLog(CxThreadObjects* table)
{
    AttachThreadLog(table);
}
