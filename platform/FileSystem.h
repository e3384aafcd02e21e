// The calls the system makes on files and folders by path, named and
// answering as their Win32 counterparts (GetLastError is set on failure).
// Paths are Windows-style texts, mapped by PathMap.h.
#pragma once

#include "Export.h"

#include <vector>

#include "CString.h"
#include "PathMap.h"
#include "Types.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// --- File-system calls -----------------------------------------------------
// 0x10 folder or 0x20 file, | 0x01 when no write permission bit is set;
// INVALID_FILE_ATTRIBUTES when missing.
VELMORA_EXPORT DWORD GetFileAttributes(const char* path);
VELMORA_EXPORT DWORD GetFileAttributesW(const WCHAR* path);
// Only the read-only bit counts: set removes every write permission bit,
// clear gives the owner write permission.
VELMORA_EXPORT BOOL SetFileAttributes(const char* path, DWORD attributes);
VELMORA_EXPORT BOOL PathFileExists(const char* path);
// True only when path is known not to be there (it, or a folder of it, is
// missing); false when it is there or when that cannot be told (a folder
// that cannot be searched or listed), the last error then saying why.
VELMORA_EXPORT bool PathIsMissing(const char* path);
VELMORA_EXPORT BOOL CreateDirectory(const char* path, const void* securityAttributes = nullptr);
VELMORA_EXPORT BOOL RemoveDirectory(const char* path);
// Fails for folders, read-only files and files that a CFile holds open.
VELMORA_EXPORT BOOL DeleteFile(const char* path);
// Files or folders; fails when newName exists or existing is held open.
VELMORA_EXPORT BOOL MoveFile(const char* existing, const char* newName);
// Copies content, permission bits and modification time; the new file
// replaces the old one whole (or not at all).
VELMORA_EXPORT BOOL CopyFile(const char* existing, const char* newName, BOOL failIfExists);
// The kind of the drive of rootPath ("D:\"), DRIVE_NO_ROOT_DIR when unmapped
// or its folder is missing; null means the drive of the current folder.
VELMORA_EXPORT UINT GetDriveType(const char* rootPath);
// Sizes of the file system that holds path (a drive, "D:", or any path on
// it): total and free blocks, the free ones also as available to the caller.
// Null or empty path: the drive of the current folder.
VELMORA_EXPORT BOOL GetDiskFreeSpaceEx(const char* path, ULONGLONG* freeToCaller, ULONGLONG* totalBytes, ULONGLONG* totalFree);
// Tests: the sizes that GetDiskFreeSpaceEx gives for a drive, until cleared.
VELMORA_EXPORT void SetTestDiskSpace(char drive, ULONGLONG totalBytes, ULONGLONG freeBytes);
VELMORA_EXPORT void ClearTestDiskSpace();

struct VELMORA_EXPORT FileInfo {
    CString name;               // in the ANSI code page
    DWORD attributes = 0;       // as GetFileAttributes
    ULONGLONG size = 0;
    LONGLONG modifiedTime = 0;  // seconds since 1970, UTC
    bool link = false;          // a symbolic link; the other fields are its target's
};
// Status of one file or folder; false (last error set) when missing.
VELMORA_EXPORT bool GetFileStatus(const char* path, FileInfo& info);
// Entries of a folder whose names match the last component of pattern
// ('*' and '?', ignoring case; "x.*" also matches "x"), sorted by name;
// "." and ".." as Windows lists them. False (ERROR_FILE_NOT_FOUND, or
// ERROR_PATH_NOT_FOUND for a missing folder) when nothing matches.
VELMORA_EXPORT bool FindFiles(const char* pattern, std::vector<FileInfo>& found);
