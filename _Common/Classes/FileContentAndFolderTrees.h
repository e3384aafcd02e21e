// Free functions over file content and whole folders: lines and texts into an
// open file, whole text and binary files, blocks at an offset, byte ranges
// between open files, byte search, objects through an archive, opening with
// retries, listing, copying and deleting files and folder trees, and the open
// and save dialogs. Paths as in FileAndSystemUtilities.h. Tree walks never
// pass through a symbolic link: deleting removes the link itself, copying
// passes over links and listing over linked folders. Deleting and copying
// walk by descriptor (FolderTree.h): a folder swapped for a link meanwhile
// cannot lead them outside the tree.
#pragma once

#include "Export.h"

#include "CFile.h"
#include "CObject.h"
#include "CString.h"
#include "CStringArray.h"
#include "Types.h"

// --- Folders and trees ----------------------------------------------------------
// True unless folder + "*.*" lists an entry other than "." and ".." (also
// true when the folder is missing).
VELMORA_EXPORT bool IsDirEmpty(const char* folder);
// Entries of AddBackslash(folder) + pattern whose attributes share a bit with
// include and none with exclude, sorted by name.
VELMORA_EXPORT int CountFiles(const char* folder, const char* pattern, DWORD include, DWORD exclude);
VELMORA_EXPORT void ListFiles(const char* folder, CStringArray& out, const char* pattern, DWORD include, DWORD exclude);
// Files matching pattern in folder, then those of its sub-folders, depth first.
VELMORA_EXPORT void ListFilesRecursive(const char* folder, const char* pattern, CStringArray& out);
// Removes every entry matching pattern ("." and ".." aside), making it
// writable when needed; false at the first that stays (folders always do).
VELMORA_EXPORT bool DeleteFiles(CString pattern);
// Deletes the files of folder that are at least days whole days old; false
// when the folder lists nothing.
VELMORA_EXPORT bool DeleteOldFiles(CString folder, int days);
// Deletes everything in folder (with a trailing backslash); false at the
// first failure unless continueOnError, and when the folder lists nothing.
VELMORA_EXPORT bool DeleteDirContent(const char* folder, bool continueOnError);
// Deletes the folder path and everything in it; true when it is missing.
VELMORA_EXPORT bool DeleteTree(const char* path, bool continueOnError);
// Removes folder (with a trailing backslash) when it holds no file; true
// when it is missing or holds a file.
VELMORA_EXPORT bool RemoveEmptyDir(CString folder);
// Copies the folder source with everything in it to target (made when
// missing); false when target is source or lies inside it, also through a link.
VELMORA_EXPORT bool CopyTree(const CString& source, const CString& target);
// Copies the files matching pattern into the folder target (made when missing).
VELMORA_EXPORT bool CopyFiles(const CString& pattern, const CString& target);

// --- File content ------------------------------------------------------------------
// Opens file with flags until it succeeds or timeoutMs has passed, pausing
// timeoutMs / tries between attempts; a time-out of 0 makes no attempt.
VELMORA_EXPORT bool OpenWithRetry(CFile& file, const char* path, UINT openFlags, DWORD timeoutMs, DWORD tries);
// text, then CR LF unless it ends with a line feed. File exceptions pass.
VELMORA_EXPORT void WriteLine(CFile& file, CString text);
VELMORA_EXPORT void WriteText(CFile& file, const CString& text);
// Up to the file's length from the current position, up to the first zero
// byte; false, out unchanged, when nothing was read. File exceptions pass.
VELMORA_EXPORT bool ReadFileText(CFile& file, CString& out);
// The file in text mode (CR LF read as LF); false when it cannot be opened.
VELMORA_EXPORT bool LoadTextFile(const CString& path, CString& out);
// Every byte of the file; true for an empty file.
VELMORA_EXPORT bool ReadBinaryFile(const char* path, CString& out);
// Saves data as the file, whole or not at all; without overwrite an existing
// file is refused.
VELMORA_EXPORT bool WriteBinaryFile(const char* path, const CString& data, bool overwrite);
// size bytes at offset; false when the file is shorter.
VELMORA_EXPORT bool ReadFileBlock(const char* path, DWORD offset, DWORD size, void* buffer);
// Writes size bytes at offset of an existing file; false (nothing written)
// when the file is shorter: it never grows.
VELMORA_EXPORT bool WriteFileBlock(const char* path, DWORD offset, DWORD size, const void* data);
// Copies bytes first to last (0xFFFFFFFF: the last byte) of source into
// target, which gets that length; source keeps its position. False when the
// range is not at least two bytes inside source.
VELMORA_EXPORT bool CopyFileRange(CFile& source, CFile& target, DWORD first, DWORD last);
// Finds pattern in the file from start to its end; *offset gets where (0
// when not found).
VELMORA_EXPORT bool FindBytesInFile(const char* path, DWORD patternLength, const void* pattern, DWORD* offset, DWORD start);
// Stores object into the file (saved whole) or loads it from the file
// through an archive; false on any failure, the file and the reason then
// kept as the thread's failure cause.
VELMORA_EXPORT bool SerializeFile(const char* path, bool store, CObject& object);
VELMORA_EXPORT bool SerializeFile(const char* path, bool store, CObject* object);

// --- Dialogs -------------------------------------------------------------------------
// The open and save dialogs of the notifier. filter is "Text|*.txt||"; on
// success path and title get the chosen file and its title.
VELMORA_EXPORT bool BrowseOpenFile(CString& path, CString& title, const char* defaultExt, const char* initialFile, DWORD flags,
                    CString filter, const void* owner = nullptr);
VELMORA_EXPORT bool BrowseSaveFile(CString& path, CString& title, const char* defaultExt, const char* initialFile, DWORD flags,
                    CString filter, const void* owner = nullptr);
