// Free functions over the file system: the folders of the system and of the
// user, path text, tests on files and folders, folder paths, unique temporary
// names and folders, drives and disk space. Paths are texts in the ANSI code
// page with backslashes; a folder path that comes back ends with a backslash
// (an empty one stays empty). Failures come back as results: false, an empty
// text or 0xFFFFFFFF.
#pragma once

#include "Export.h"

#include "CString.h"
#include "CStringArray.h"
#include "CTime.h"
#include "CxWString.h"
#include "Types.h"

class CFile;
class CxThreadObjects;

// The class library is a module of its own with its own per-thread log: its
// utilities log their failures into the table a deliverable attaches here
// (its own, from CxThreadObjects::GetTable()); none attached, nothing is
// logged. Null detaches.
VELMORA_EXPORT void AttachClassesLog(CxThreadObjects* table);

// --- Folders of the system ----------------------------------------------------
VELMORA_EXPORT CString GetCurrentDir();
VELMORA_EXPORT CString GetWindowsDir();
VELMORA_EXPORT CString GetSystemDir();
// The user's private folder for temporary files.
VELMORA_EXPORT CString GetTempDir();
// The "Desktop", "Start Menu" and "Startup" values of the user's "Shell
// Folders" key; empty when the key or the value cannot be read.
VELMORA_EXPORT CString GetDesktopDir();
VELMORA_EXPORT CString GetStartMenuDir();
VELMORA_EXPORT CString GetStartupDir();
// Full path of the file of the module that holds the address module (any
// function or object of it); null: the program. No backslash is added.
VELMORA_EXPORT CString GetModulePath(const void* module = nullptr);
// Drive and folder of that file.
VELMORA_EXPORT CString GetModuleDir(const void* module = nullptr);
// GetTempDir + sub + "\" (when sub is given) + "p<process>t<thread>\" (when
// perThread), created; a failure to create it is not reported.
VELMORA_EXPORT CString GetUniqueSubDir(const CString& sub, bool perThread);

// --- Path text ------------------------------------------------------------------
// The path with a backslash behind, unless it is empty or ends with one.
VELMORA_EXPORT CString AddBackslash(const char* path);
// Parts of a path: drive "C:", folder up to its last separator, name, and
// extension from the last dot of the name.
VELMORA_EXPORT CString GetFileName(const char* path);   // name and extension
VELMORA_EXPORT CString GetFileTitle(const char* path);  // name
VELMORA_EXPORT CString GetFileExt(const char* path);    // ".ext", empty when none
VELMORA_EXPORT CxWString GetFileExt(const CxWString& path);
VELMORA_EXPORT CString GetFileDir(const char* path);    // drive and folder, with a backslash
VELMORA_EXPORT CString GetFileDrive(const char* path);  // "C:", empty when none
// Drive, folder and name of path with ext as the extension ("txt" or ".txt").
VELMORA_EXPORT CString ChangeFileExt(const char* path, const char* ext);
// True when ext ("txt" or ".txt", not empty) is the extension of path, ignoring case.
VELMORA_EXPORT bool HasFileExt(const char* path, const char* ext);
VELMORA_EXPORT bool HasFileExt(const CxWString& path, const CxWString& ext);
// One trailing backslash dropped, then the text up to its last backslash
// (included); empty when none.
VELMORA_EXPORT CString GetParentDir(const char* path);
// The rest of path behind AddBackslash(folder), compared ignoring case;
// empty when path is not inside folder.
VELMORA_EXPORT CString GetRelativePath(const char* folder, const char* path);
// out = base, one folder up for each leading "..\" of rel, + the rest of rel
// with "." and "name\.." resolved and separators as backslashes; false, out
// unchanged, when base has too few folders or a ".." behind a name of rel
// climbs above the folder the leading ones reached.
VELMORA_EXPORT bool ResolveRelativePath(const CString& base, const CString& rel, CString& out);
// Slashes to backslashes, ".\" dropped and "name\..\" resolved on the text;
// a drive or UNC root stays (a "..\" behind it is dropped), a relative
// path's leading "..\" stays.
VELMORA_EXPORT CString NormalizePath(const char* path);
// Every slash to a backslash (toBackslash) or every backslash to a slash.
VELMORA_EXPORT CString ConvertSlashes(const char* path, bool toBackslash);
// Two backslashes and at least one more character.
VELMORA_EXPORT bool IsUNCPath(const char* path);
// The path in the spelling of the disk; UNC paths unchanged; empty when it
// does not exist.
VELMORA_EXPORT CString GetPathAsOnDisk(const char* path);
// Both paths name the same existing file (on-disk spelling, ignoring case).
VELMORA_EXPORT bool IsSameFile(const char* a, const char* b);

// --- Tests on files and folders ---------------------------------------------------
VELMORA_EXPORT bool FileExists(const char* path);
VELMORA_EXPORT bool FileExists(const CxWString& path);
VELMORA_EXPORT bool DirectoryExists(const char* path);
// Low 32 bits of the size of the first entry matching path; 0xFFFFFFFF when none.
VELMORA_EXPORT DWORD GetFileSizeByName(const char* path);
VELMORA_EXPORT bool IsReadOnly(const char* path);
// Sets or clears the read-only attribute; true when it has the wanted state.
VELMORA_EXPORT bool SetReadOnly(const char* path, bool readOnly);
// Time of the last write; time 0 when the file is missing.
VELMORA_EXPORT CTime GetFileModTime(const char* path);
// The first base + suffixes[i] that is an existing file; empty when none.
VELMORA_EXPORT CString FindFileWithSuffix(const char* base, const CStringArray& suffixes);
// FindFileWithSuffix with ".png", ".bmp", ".dib", ".jpg", ".jpeg", ".pcx", ".gif".
VELMORA_EXPORT CString FindImageFile(const char* base);

// --- Creating and deleting ----------------------------------------------------------
// Creates each missing folder of path in turn; false at the first that cannot be.
VELMORA_EXPORT bool CreateDirectoryPath(const char* path);
// The first folder + prefix + n + "." + ext (n from 0) that is not an existing
// file; defaults: GetTempDir, "~AT", "tmp". The folder is used as given.
// Nothing is created.
VELMORA_EXPORT CString GetUniqueFileName(const char* ext = nullptr, const char* folder = nullptr, const char* prefix = nullptr);
// Opens file, created (binary, written, others denied), as the first folder +
// prefix + n + "." + ext that no entry holds yet, n counting from *next (0
// without next); an exclusive create claims each name, so two threads never
// share one. The path, with *next set past its number; empty (file closed)
// when the folder refuses the create. Defaults as GetUniqueFileName.
VELMORA_EXPORT CString CreateUniqueFile(CFile& file, const char* ext = nullptr, const char* folder = nullptr,
                                        const char* prefix = nullptr, LONG* next = nullptr);
// Creates parent + "~AT<n>" with the first n whose folder could be made by
// this call (parent defaults to GetTempDir) and returns it with a backslash;
// empty when it cannot be created.
VELMORA_EXPORT CString CreateUniqueTempDir(const char* parent = nullptr);
// Clears the read-only attribute and removes the file; false when that fails.
VELMORA_EXPORT bool DeleteFileForce(const char* path);

// --- Drives ------------------------------------------------------------------------------
// 1 floppy (A:, B:), 2 fixed, 3 network (also UNC paths), 4 CD-ROM, 5 other
// removable, 0 unknown or not there.
VELMORA_EXPORT int GetDriveKind(const char* path);
// "D:\" for each drive C to Z of kind 4 or 5, after emptying roots; the count.
VELMORA_EXPORT int GetDriveRoots(CStringArray& roots);
// Size of the drive of path in KB, and its free space into *freeKB; both
// 0xFFFFFFFF when the drive's root is no folder. Sizes of 4 TiB and more
// give 0xFFFFFFFE.
VELMORA_EXPORT DWORD GetDiskSpaceKB(const CString& path, DWORD* freeKB = nullptr);
