/*
 * Works on whole folders and on file contents: it lists, counts, copies and deletes the entries of
 * a folder or tree, reads and writes whole files or byte ranges, searches for bytes, serializes
 * archives and shows the open and save dialogs. Folder searches go through Find, which turns a
 * failed FindFiles into an empty list, so loops over entries need no error branch. Whole trees are
 * handed to DeleteFolderTree, DeleteFolderContent and CopyFolderTree. Writes that replace a file
 * go through CSaveFile and its Commit. Folder links met by the walking code here are removed or
 * passed over, never descended into.
 */
#include "FileContentAndFolderTrees.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "CArchive.h"
#include "CNotifier.h"
#include "CSaveFile.h"
#include "CStdioFile.h"
#include "Clock.h"
#include "FileAndSystemUtilities.h"
#include "ThreadLogCalls.h"
#include "FailureCause.h"
#include "FileSystem.h"
#include "FolderTree.h"
#include "PathMap.h"

namespace {

bool IsDots(const CString& name) { return name == "." || name == ".."; }

bool IsFolder(const FileInfo& f) { return (f.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Entries of a search; empty when it finds nothing.
std::vector<FileInfo> Find(const CString& pattern)
{
    std::vector<FileInfo> found;
    if (!FindFiles(pattern, found)) found.clear();
    return found;
}

// Removes a file or a link; a file that resists is made writable first.
bool RemoveEntry(const CString& path, const FileInfo& f)
{
    // A link never has its attributes changed; only a plain entry with the read-only bit gets one
    // retry after that bit is cleared.
    if (DeleteFile(path)) return true;
    if (f.link || !(f.attributes & FILE_ATTRIBUTE_READONLY)) return false;
    SetFileAttributes(path, f.attributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFile(path) != FALSE;
}

// path without the separators at its end.
CString WithoutTrailingSeparators(CString path)
{
    while (!path.IsEmpty() && (path.Right(1) == "/" || AddBackslash(path) == path)) path = path.Left(path.GetLength() - 1);
    return path;
}

// True when folder is base or lies inside it, both taken as the disk spells them.
bool IsSameOrInside(const CString& folder, const CString& base)
{
    const CString b = AddBackslash(UnmapPath(MapPath(base)));
    const CString f = AddBackslash(UnmapPath(MapPath(folder)));
    return !b.IsEmpty() && f.Left(b.GetLength()) == b;
}

// The whole of an open file from its current position, at most limit bytes;
// false when more than INT_MAX bytes would be needed.
bool ReadAll(CFile& file, ULONGLONG length, std::string& bytes)
{
    // The final resize keeps only what was read, so a file that shrank meanwhile gives fewer bytes
    // rather than trailing zeros.
    if (length >= static_cast<ULONGLONG>(INT_MAX)) return false;
    bytes.resize(static_cast<size_t>(length));
    size_t done = 0;
    while (done < bytes.size()) {
        const UINT n = file.Read(bytes.data() + done, static_cast<UINT>(bytes.size() - done));
        if (n == 0) break;
        done += n;
    }
    bytes.resize(done);
    return true;
}

bool BrowseFile(bool open, CString& path, CString& title, const char* defaultExt, const char* initialFile,
                const CString& filter)
{
    CFileDialogRequest request;
    request.open = open;
    request.filter = filter;
    request.defaultExt = defaultExt;
    request.path = CString(initialFile).Left(static_cast<int>(MAX_PATH));
    if (!GetNotifier().FileDialog(request)) return false;
    path = request.path;
    title = request.fileTitle;
    return true;
}

}  // namespace

// --- Folders and trees ----------------------------------------------------------

bool IsDirEmpty(const char* folder)
{
    for (const FileInfo& f : Find(AddBackslash(folder) + "*.*"))
        if (!IsDots(f.name)) return false;
    return true;
}

int CountFiles(const char* folder, const char* pattern, DWORD include, DWORD exclude)
{
    int count = 0;
    // An entry counts with at least one include bit and no exclude bit, so include 0 counts
    // nothing. The . and .. entries pass like any other.
    for (const FileInfo& f : Find(AddBackslash(folder) + pattern))
        if ((f.attributes & include) && !(f.attributes & exclude)) ++count;
    return count;
}

void ListFiles(const char* folder, CStringArray& out, const char* pattern, DWORD include, DWORD exclude)
{
    const CString dir = AddBackslash(folder);
    for (const FileInfo& f : Find(dir + pattern))
        if ((f.attributes & include) && !(f.attributes & exclude)) out.Add(dir + f.name);
}

void ListFilesRecursive(const char* folder, const char* pattern, CStringArray& out)
{
    const CString dir = AddBackslash(folder);
    CString files;
    // Files come from the pattern search, while subfolders come from a separate *.* search, so
    // *.txt still descends into every folder. out is appended to and never emptied.
    files.Format("%s%s", dir.c_str(), pattern ? pattern : "");
    for (const FileInfo& f : Find(files))
        if (!IsFolder(f)) out.Add(dir + f.name);
    for (const FileInfo& f : Find(dir + "*.*"))
        if (IsFolder(f) && !f.link && !IsDots(f.name)) ListFilesRecursive(dir + f.name, pattern, out);
}

bool DeleteFiles(CString pattern)
{
    const CString dir = GetFileDir(pattern);
    // Matches are removed in search order until the first failure, so false can come after some of
    // them are already gone.
    for (const FileInfo& f : Find(pattern)) {
        if (IsDots(f.name)) continue;
        // A folder stays: it is not a file to delete.
        if (IsFolder(f) && !f.link) return false;
        if (!RemoveEntry(dir + f.name, f)) return false;
    }
    return true;
}

bool DeleteOldFiles(CString folder, int days)
{
    const std::vector<FileInfo> found = Find(AddBackslash(folder) + "*.*");
    if (found.empty()) return false;
    const LONGLONG now = CTime::GetCurrentTime().GetTime();
    for (const FileInfo& f : found) {
        if (IsFolder(f)) continue;
        // Age is in whole days, rounded toward zero: a file written 47 hours ago is 1 day old, so
        // days 2 keeps it, while days 0 deletes every file not dated in the future.
        const LONGLONG age = (now - f.modifiedTime) / 86400;
        if (age >= days) DeleteFileForce(AddBackslash(folder) + f.name);
    }
    return true;
}

bool DeleteDirContent(const char* folder, bool continueOnError)
{
    return DeleteFolderContent(AddBackslash(folder), continueOnError) != FALSE;
}

bool DeleteTree(const char* path, bool continueOnError)
{
    CString p(path);
    // AddBackslash tells a backslash from the second byte of a double-byte character.
    while (p.GetLength() > 3 && AddBackslash(p) == p) p = p.Left(p.GetLength() - 1);
    // A link named as the tree goes itself, however short the path and
    // whatever separators follow it.
    const CString bare = WithoutTrailingSeparators(p);
    FileInfo info;
    if (!bare.IsEmpty() && bare.Right(1) != ":" && GetFileStatus(bare, info) && info.link) return DeleteFile(bare) != FALSE;
    if (!GetFileStatus(p, info)) return true;
    return DeleteFolderTree(p, continueOnError) != FALSE;
}

bool RemoveEmptyDir(CString folder)
{
    const CString dir = AddBackslash(folder);
    // A missing folder counts as success. A file inside returns true with the folder kept, while
    // subfolders alone let RemoveDirectory try and fail.
    if (!DirectoryExists(dir)) return true;
    for (const FileInfo& f : Find(dir + "*.*"))
        if (!IsFolder(f)) return true;
    return RemoveDirectory(dir) != FALSE;
}

bool CopyTree(const CString& source, const CString& target)
{
    // A target equal to or inside the source would take the copy into its own output. made records
    // whether this call creates the target, so only such a folder is removed on failure.
    if (!DirectoryExists(source) || IsSameOrInside(target, source)) return false;
    const bool made = !DirectoryExists(target);
    if (!CreateDirectoryPath(target)) return false;
    if (CopyFolderTree(source, target)) return true;
    // A target that a link leads back into the source is refused: the folder made for it goes.
    if (made && GetLastError() == ERROR_INVALID_PARAMETER) {
        RemoveDirectory(target);
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    return false;
}

bool CopyFiles(const CString& pattern, const CString& target)
{
    const CString dir = GetFileDir(pattern);
    // Existing target files are overwritten, and the first failed copy ends the run with the
    // earlier copies kept.
    if (!DirectoryExists(dir) || !CreateDirectoryPath(target)) return false;
    const CString to = AddBackslash(target);
    for (const FileInfo& f : Find(pattern)) {
        if (IsFolder(f)) continue;
        if (!CopyFile(dir + f.name, to + f.name, FALSE)) return false;
    }
    return true;
}

// --- File content ------------------------------------------------------------------

bool OpenWithRetry(CFile& file, const char* path, UINT openFlags, DWORD timeoutMs, DWORD tries)
{
    // Spreads the tries over the timeout: 1000 ms and 5 tries pause 200 ms, and 0 tries count as
    // 1. Elapsed time, not the count, ends the loop, so a timeout of 0 opens nothing. DWORD
    // subtraction keeps the elapsed time right across a tick-count wrap.
    const DWORD pause = timeoutMs / std::max<DWORD>(tries, 1);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        if (file.Open(path, openFlags)) return true;
        Sleep(pause);
    }
    return false;
}

void WriteLine(CFile& file, CString text)
{
    file.Write(text.c_str(), static_cast<UINT>(text.GetLength()));
    // Bytes are written untranslated. \r\n follows only a text not already ending in \n, so an
    // empty text writes one line break.
    if (text.IsEmpty() || text[text.GetLength() - 1] != '\n') file.Write("\r\n", 2);
}

void WriteText(CFile& file, const CString& text) { file.Write(text.c_str(), static_cast<UINT>(text.GetLength())); }

bool ReadFileText(CFile& file, CString& out)
{
    std::string bytes;
    // Reads from the current position, at most the file length. An empty result gives false with
    // out left alone. out is built from the C string, so it ends at the first zero byte.
    if (!ReadAll(file, file.GetLength(), bytes) || bytes.empty()) return false;
    out = CString(bytes.c_str());
    return true;
}

bool LoadTextFile(const CString& path, CString& out)
{
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText)) return false;
    return ReadFileText(file, out);
}

bool ReadBinaryFile(const char* path, CString& out)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return false;
    out.Empty();
    try {
        const ULONGLONG length = file.GetLength();
        std::string bytes;
        // The length is taken before reading, so any short read fails; out was emptied above and
        // stays empty on failure.
        if (!ReadAll(file, length, bytes) || bytes.size() != length) return false;
        out = CString(std::move(bytes));
    } catch (const CFileException& e) {
        LogException(497, e);
        return false;
    }
    return true;
}

bool WriteBinaryFile(const char* path, const CString& data, bool overwrite)
{
    if (!overwrite && FileExists(path)) return false;
    try {
        CSaveFile file(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
        file.Write(data.c_str(), static_cast<UINT>(data.GetLength()));
        file.Commit(!overwrite);
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool ReadFileBlock(const char* path, DWORD offset, DWORD size, void* buffer)
{
    // A null buffer passes only with size 0. The bound is checked in 64 bits so it cannot wrap:
    // offset 0xFFFFFFF0 with size 0x20 needs 0x100000010 bytes.
    if (!buffer && size) return false;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
    try {
        if (file.GetLength() < ULONGLONG{offset} + size) return false;
        file.Seek(offset, CFile::begin);
        return file.Read(buffer, size) == size;
    } catch (const CFileException&) {
        return false;
    }
}

bool WriteFileBlock(const char* path, DWORD offset, DWORD size, const void* data)
{
    if (!data && size) return false;
    // The whole file is saved again, so that a write that fails or never
    // ends leaves the old bytes.
    CSaveFile file;
    if (!file.Open(path, CFile::modeReadWrite | CFile::shareExclusive)) return false;
    try {
        if (file.GetLength() < ULONGLONG{offset} + size) return false;
        file.Seek(offset, CFile::begin);
        file.Write(data, size);
        file.Commit();
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool CopyFileRange(CFile& source, CFile& target, DWORD first, DWORD last)
{
    // The source position is saved first and put back on each exit after a seek, so the caller's
    // read position is unchanged either way.
    ULONGLONG position = 0;
    try {
        position = source.GetPosition();
    } catch (const CException&) {
        return false;
    }
    auto restore = [&]() {
        try {
            source.Seek(static_cast<LONGLONG>(position), CFile::begin);
        } catch (const CException&) {
        }
    };
    try {
        const ULONGLONG length = source.GetLength();
        if (length == 0) return false;
        // A last of 0xFFFFFFFF means the final byte. Both ends are inclusive, so first 10 and last
        // 19 copy 10 bytes.
        const ULONGLONG end = last == 0xFFFFFFFF ? length - 1 : ULONGLONG{last};
        if (first >= end || first >= length || end >= length) return false;
        ULONGLONG left = end - first + 1;
        // The target is sized to exactly the range and rewritten from its start, so earlier
        // content past the range is gone.
        target.SetLength(left);
        target.SeekToBegin();
        source.Seek(first, CFile::begin);
        std::vector<char> buffer(10000);
        while (left > 0) {
            const UINT chunk = static_cast<UINT>(std::min<ULONGLONG>(left, buffer.size()));
            if (source.Read(buffer.data(), chunk) != chunk) {
                restore();
                return false;
            }
            target.Write(buffer.data(), chunk);
            left -= chunk;
        }
    } catch (const CFileException& e) {
        LogException(495, e);
        restore();
        return false;
    } catch (const CException&) {
        LogErrorCode(496);
        restore();
        return false;
    }
    restore();
    return true;
}

bool FindBytesInFile(const char* path, DWORD patternLength, const void* pattern, DWORD* offset, DWORD start)
{
    if (offset) *offset = 0;
    if (!pattern || patternLength == 0) return false;
    const std::string_view want(static_cast<const char*>(pattern), patternLength);
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
    try {
        if (start >= file.GetLength()) return false;
        file.Seek(start, CFile::begin);
        // window holds the bytes from position base on; a match that runs
        // past one read is found with the next.
        std::string window;
        ULONGLONG base = start;
        std::vector<char> buffer(65536);
        for (;;) {
            const UINT n = file.Read(buffer.data(), static_cast<UINT>(buffer.size()));
            if (n == 0) return false;
            window.append(buffer.data(), n);
            const size_t at = std::string_view(window).find(want);
            if (at != std::string_view::npos) {
                if (base + at > 0xFFFFFFFF) return false;
                if (offset) *offset = static_cast<DWORD>(base + at);
                return true;
            }
            // After a miss only the last patternLength - 1 bytes stay, the most a match crossing
            // into the next read can use. Example: with a 4-byte pattern and 65536 bytes read
            // without a match, 65533 bytes go, base grows by 65533 and the next read lands behind
            // the 3 kept.
            const size_t drop = window.size() - std::min<size_t>(window.size(), patternLength - 1);
            window.erase(0, drop);
            base += drop;
        }
    } catch (const CFileException&) {
        return false;
    }
}

bool SerializeFile(const char* path, bool store, CObject& object)
{
    // Why the file failed, for the caller to show.
    auto notOpened = [path] {
        SetFailureCause(path, DescribeSystemError(GetLastError()));
        return false;
    };
    try {
        if (store) {
            CSaveFile file;
            if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return notOpened();
            CArchive ar(&file, CArchive::store);
            object.Serialize(ar);
            // The archive is closed before the file, so its buffered bytes reach the file first.
            ar.Close();
            file.Close();
        } else {
            CFile file;
            if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return notOpened();
            CArchive ar(&file, CArchive::load);
            object.Serialize(ar);
            ar.Close();
            file.Close();
        }
    } catch (const CException& e) {
        SetFailureCause(e, path);
        return false;
    } catch (...) {
        SetFailureCause(path, store ? "cannot be written" : "cannot be read (damaged)");
        return false;
    }
    return true;
}

bool SerializeFile(const char* path, bool store, CObject* object)
{
    return object && SerializeFile(path, store, *object);
}

// --- Dialogs -------------------------------------------------------------------------

bool BrowseOpenFile(CString& path, CString& title, const char* defaultExt, const char* initialFile, DWORD /*flags*/,
                    CString filter, const void* /*owner*/)
{
    return BrowseFile(true, path, title, defaultExt, initialFile, filter);
}

bool BrowseSaveFile(CString& path, CString& title, const char* defaultExt, const char* initialFile, DWORD /*flags*/,
                    CString filter, const void* /*owner*/)
{
    return BrowseFile(false, path, title, defaultExt, initialFile, filter);
}
