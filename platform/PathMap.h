// The one place where the system's Windows-style paths ("Diag\AI1.dgn",
// "C:\x") become Linux paths: separators, the drive map, case-blind names and
// the ANSI code page. Also the few file-system calls the system makes by path,
// named and answering as their Win32 counterparts (GetLastError is set on
// failure).
#pragma once

#include <string>
#include <vector>

#include "CString.h"
#include "Types.h"

// Drive kinds, as GetDriveType answers them.
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// --- Drive map -------------------------------------------------------------
// Read once from VELMORA_DRIVES ("C=/;D=/mnt/cd:cdrom"; kinds fixed, removable,
// remote, cdrom, ramdisk; "X=" unmaps X). C: is "/" unless the setting names it.
// A drive whose kind is not stated takes it from its root's file system:
// iso9660 and udf are CD-ROMs, nfs, cifs and smb remote, others fixed; A: and
// B: are removable.

// Maps drive (A-Z, either case) to the Linux folder linuxRoot (absolute);
// DRIVE_UNKNOWN leaves the kind to the file system.
void SetDriveMapping(char drive, const std::string& linuxRoot, UINT kind = DRIVE_UNKNOWN);
void RemoveDriveMapping(char drive);
// Back to the setting and the default.
void ResetDriveMap();
// False when the drive is not mapped; *kind is the stated kind, else the
// file system's (fixed when the root cannot be read).
bool GetDriveMapping(char drive, std::string* linuxRoot = nullptr, UINT* kind = nullptr);

// --- Mapping ---------------------------------------------------------------
// The Linux path (UTF-8) of a Windows-style path in the ANSI code page. Each
// component that does not exist as written takes the spelling of the entry
// of its folder that matches it ignoring case; the rest is kept as written.
// "." and ".." are resolved on the text, as Windows does; trailing dots and
// spaces of a name are dropped. Relative paths stay relative to the current
// folder; "\x" is on the drive of the current folder. Empty result, with
// *refused set, for UNC and device paths, unmapped drives and empty paths.
std::string MapPath(const char* winPath, bool* refused = nullptr);
// The same for a UTF-16 path.
std::string MapPathW(const WCHAR* winPath, bool* refused = nullptr);
// The Windows-style text of a Linux path through the drive whose root is its
// longest prefix ("/srv/course/Diag" -> "C:\srv\course\Diag"); a relative
// path is taken from the current folder. Empty when no drive holds it.
CString UnmapPath(const std::string& linuxPath);

// --- File-system calls -----------------------------------------------------
// 0x10 folder or 0x20 file, | 0x01 when no write permission bit is set;
// INVALID_FILE_ATTRIBUTES when missing.
DWORD GetFileAttributes(const char* path);
DWORD GetFileAttributesW(const WCHAR* path);
// Only the read-only bit counts: set removes every write permission bit,
// clear gives the owner write permission.
BOOL SetFileAttributes(const char* path, DWORD attributes);
BOOL PathFileExists(const char* path);
BOOL CreateDirectory(const char* path, const void* securityAttributes = nullptr);
BOOL RemoveDirectory(const char* path);
// Fails for folders, read-only files and files that a CFile holds open.
BOOL DeleteFile(const char* path);
// Files or folders; fails when newName exists or existing is held open.
BOOL MoveFile(const char* existing, const char* newName);
// Copies content, permission bits and modification time; the new file
// replaces the old one whole (or not at all).
BOOL CopyFile(const char* existing, const char* newName, BOOL failIfExists);
// The kind of the drive of rootPath ("D:\"), DRIVE_NO_ROOT_DIR when unmapped
// or its folder is missing; null means the drive of the current folder.
UINT GetDriveType(const char* rootPath);
// Sizes of the file system that holds path (a drive, "D:", or any path on
// it): total and free blocks, the free ones also as available to the caller.
// Null or empty path: the drive of the current folder.
BOOL GetDiskFreeSpaceEx(const char* path, ULONGLONG* freeToCaller, ULONGLONG* totalBytes, ULONGLONG* totalFree);
// Tests: the sizes that GetDiskFreeSpaceEx gives for a drive, until cleared.
void SetTestDiskSpace(char drive, ULONGLONG totalBytes, ULONGLONG freeBytes);
void ClearTestDiskSpace();

struct FileInfo {
    CString name;               // in the ANSI code page
    DWORD attributes = 0;       // as GetFileAttributes
    ULONGLONG size = 0;
    LONGLONG modifiedTime = 0;  // seconds since 1970, UTC
    bool link = false;          // a symbolic link; the other fields are its target's
};
// Status of one file or folder; false (last error set) when missing.
bool GetFileStatus(const char* path, FileInfo& info);
// Entries of a folder whose names match the last component of pattern
// ('*' and '?', ignoring case; "x.*" also matches "x"), sorted by name;
// "." and ".." as Windows lists them. False (ERROR_FILE_NOT_FOUND, or
// ERROR_PATH_NOT_FOUND for a missing folder) when nothing matches.
bool FindFiles(const char* pattern, std::vector<FileInfo>& found);

// --- Folders of the system ---------------------------------------------------
// Windows-style texts through the drive map, empty when no drive holds the
// folder; no trailing backslash unless the Linux path ends with a slash.

// The current folder.
CString GetCurrentFolder();
// The user's private folder for temporary files, with a trailing backslash:
// VELMORA_TEMP when set (an absolute Linux path), else "velmora-<uid>" in
// TMPDIR or /tmp. Created when missing, owned by the user, mode 0700.
CString GetTempFolder();
// The Windows and system folders: VELMORA_WINDOWS_DIR and VELMORA_SYSTEM_DIR
// (absolute Linux paths) when set, else "velmora/windows" in the XDG data
// folder and "system32" in it. Not created.
CString GetWindowsFolder();
CString GetSystemFolder();
// The file of the loaded module that holds address; null: the program.
CString GetModuleFilePath(const void* address);

// The Win32 error code of an errno value; with the Linux path that failed,
// ENOENT tells a missing file (2) from a missing folder (3).
DWORD Win32ErrorFromErrno(int err, const std::string& linuxPath = std::string());

// For the platform layer: true when a CFile of any process holds the Linux
// file open (its share-mode locks are present).
bool IsFileHeldOpen(const std::string& linuxPath);
