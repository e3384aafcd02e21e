// The learner and lesson files: whole-file load and save, the head of a goal
// file, and sorted sets of numbers (a 32-bit count, then the elements in
// ascending order).
#pragma once

#include <new>
#include "FailureCause.h"
#include <set>
#include <string>
#include <vector>

#include "CArchive.h"
#include "CException.h"
#include "CFile.h"
#include "CSaveFile.h"
#include "CString.h"
#include "CTime.h"
#include "FileSystem.h"
#include "Types.h"

namespace ttb {

// What a look at path finds: nothing there, something there, or a failure to
// look (its folder cannot be listed, say), then recorded as the failure cause.
enum class Look { absent, there, failed };
inline Look LookAt(const CString& path)
{
    if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) return Look::there;
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Look::absent;
    SetFailureCause(path, DescribeSystemError(code));
    return Look::failed;
}

// True only when nothing has the name path (the file, or a folder on its way,
// is missing). A file that cannot be looked at is not taken as absent: its
// read then tells why.
inline bool Absent(const CString& path) { return LookAt(path) == Look::absent; }

template <typename T>
void StoreSet(CArchive& ar, const std::set<T>& set)
{
    ar << static_cast<DWORD>(set.size());
    for (T v : set) ar << v;
}

// A 32-bit count that the bytes left cannot hold at bytesEach an element is
// end of file, before anything is allocated.
inline DWORD ReadCount(CArchive& ar, ULONGLONG bytesEach)
{
    DWORD count;
    ar >> count;
    if (count > CArchive::kMaxLoadCount) ar.ThrowEndOfFile();
    ar.CheckAvailable(ULONGLONG(count) * bytesEach);
    return count;
}

template <typename T>
void LoadSet(CArchive& ar, std::set<T>& set)
{
    set.clear();
    const DWORD count = ReadCount(ar, sizeof(T));
    for (DWORD i = 0; i < count; ++i) {
        T v;
        ar >> v;
        set.insert(v);
    }
}

// A learner file of a version its reader does not know: refused with the
// file named, never taken as empty (it would be overwritten at the next save).
struct VersionError {
    LONG version;
};

[[noreturn]] inline void RefuseVersion(LONG version) { throw VersionError{version}; }

// The cause of a refused version, for the reader of path.
inline void SetVersionCause(const CString& path, LONG version)
{
    SetFailureCause(path, "version " + std::to_string(version) +
                              " is not one this program reads (damaged, or made by a newer program)");
}

// Reads the file at path through read(ar). A file that does not open, a short
// or bad file, an unknown version (RefuseVersion) or a failed allocation gives
// false after reset(), so nothing half-read is kept.
template <typename Read, typename Reset>
bool LoadFile(const CString& path, Read read, Reset reset)
{
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        CArchive ar(&file, CArchive::load);
        read(ar);
        ar.Close();
    } catch (const CException& e) {
        SetFailureCause(e, path);
        reset();
        return false;
    } catch (const VersionError& e) {
        SetVersionCause(path, e.version);
        reset();
        return false;
    } catch (const std::bad_alloc&) {
        SetFailureCause(path, "out of memory (the file may be damaged)");
        reset();
        return false;
    }
    return true;
}

// The archive buffer of a saved file: a learner's profile and report are
// rewritten whole after each activity, so they go out in few writes.
inline constexpr UINT kSaveBufferSize = 64 * 1024;

// The Win32 code of a failed file operation.
inline DWORD ErrorOf(const CFileException& e)
{
    return e.m_lOsError > 0 ? static_cast<DWORD>(e.m_lOsError) : ERROR_WRITE_FAULT;
}

// Writes the file at path whole through write(ar) into save, which is left
// open for the caller to commit, alone (CommitSave) or with the other files
// of one step (CommitTogether). False on any failure, the save then
// discarded and the last error set.
template <typename Write>
bool WriteSave(CSaveFile& save, const CString& path, Write write)
{
    try {
        CFileException error;
        // Readable, so that a commit can tell new bytes from the old ones.
        if (!save.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary,
                       &error))
            throw error;
        CArchive ar(&save, CArchive::store, kSaveBufferSize);
        write(ar);
        ar.Close();
    } catch (const CFileException& e) {
        save.Abort();
        SetLastError(ErrorOf(e));
        return false;
    } catch (const CException&) {
        save.Abort();
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

// Puts a save that WriteSave wrote in place, unless its bytes are those the
// file holds (then left as it is); false (last error set) on failure.
inline bool CommitSave(CSaveFile& save)
{
    try {
        save.CommitChanged();
    } catch (const CFileException& e) {
        SetLastError(ErrorOf(e));
        return false;
    }
    return true;
}

// Saves the file at path whole through write(ar); false (last error set) on
// any failure, the old file then unchanged.
template <typename Write>
bool SaveFile(const CString& path, Write write)
{
    CSaveFile save;
    return WriteSave(save, path, write) && CommitSave(save);
}

// The head of a goal file: version, the 32-bit date, then the lesson list as
// a 32-bit count and the numbers. No list is an empty one.
inline void StoreHead(CArchive& ar, LONG version, CTime date, const std::vector<DWORD>* lessons)
{
    ar << version << date.ToStored32() << static_cast<DWORD>(lessons ? lessons->size() : 0);
    if (lessons) {
        for (DWORD lesson : *lessons) ar << lesson;
    }
}

// After the version: true when the head is this date and lesson list; any
// other file is stale. The whole list is read either way, so that its reader
// can go on to the end and find a file cut short.
inline bool LoadHead(CArchive& ar, CTime date, const std::vector<DWORD>* lessons)
{
    DWORD time;
    ar >> time;
    bool same = CTime::FromStored32(time) == date;
    const DWORD count = ReadCount(ar, sizeof(DWORD));
    const size_t given = lessons ? lessons->size() : 0;
    same = same && count == given;
    for (DWORD i = 0; i < count; ++i) {
        DWORD number;
        ar >> number;
        same = same && number == (*lessons)[i];
    }
    return same;
}

}  // namespace ttb
