/*
 * Scans a discipline folder for one type's resource files, loads each one, groups the numbers by a
 * byte and saves the groups, with an optional index, as the type's info file. ScanFolder walks the
 * course sub-folders and calls a visit for each file. Generate's visit loads the file into the
 * shared working resource before it calls take, so take reads the fields just loaded. Write saves
 * through CSaveFile. ListedNothing uses the last error and errno left by FindFiles to tell a
 * missing or empty folder from one that cannot be read.
 */
#include "CResInfoWriter.h"

#include "CException.h"
#include "FailureCause.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "CArchive.h"
#include "CSaveFile.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"
#include "Win32Error.h"

namespace {

// The tag kind and first value that GrammarFlag looks for.
constexpr WORD kGrammarKind = 3;
constexpr DWORD kGrammarNumber = 1002;

}  // namespace

namespace {

// The scan behind Scan; *unreadable is set when a folder could not be listed.
bool ScanFolder(const CString& scanFolder, DWORD typeId, const CResInfoWriter::Visit& visit, bool* unreadable)
{
    bool result = true;
    const CString folder = AddBackslash(scanFolder);
    // A folder that is not there, or holds no match, lists nothing; one that
    // cannot be read is a failure, its cause kept.
    const auto list = [&](const CString& pattern, std::vector<FileInfo>& found) {
        if (FindFiles(pattern, found)) return true;
        const DWORD code = GetLastError();
        // A missing folder or a folder with no match is not a failure, and result stays as it was.
        if (!CResInfoWriter::ListedNothing()) {
            SetFailureCause(GetFileDir(pattern), "the folder cannot be read: " + DescribeSystemError(code));
            SetLastError(code);
            *unreadable = true;
            result = false;
        }
        return false;
    };
    std::vector<FileInfo> entries;
    // With no top-level listing there is nothing to scan: the answer is true for a missing folder
    // and false for one that cannot be read.
    if (!list(folder + "*.*", entries)) return result;
    std::vector<FileInfo> files;
    for (const FileInfo& entry : entries) {
        if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY) || entry.name == "." || entry.name == "..") continue;
        CString typeFolder;
        // For entry C0001 and type 16 this gives scanFolder\C0001\r0000016\.
        typeFolder.Format("%sr%07d\\", AddBackslash(folder + entry.name).c_str(), int(typeId));
        // A type folder that is missing or cannot be read is skipped, and the other course folders
        // are still scanned.
        if (!list(typeFolder + "r???????.ars", files)) continue;
        for (const FileInfo& file : files) {
            const CString path = typeFolder + file.name;
            // A visit that fails only marks the result, so one bad file does not hide the ones
            // after it.
            if (!visit(path, CResInfoWriter::NumberOfPath(path))) result = false;
        }
    }
    return result;
}

}  // namespace

bool CResInfoWriter::Scan(const CString& scanFolder, DWORD typeId, const Visit& visit)
{
    bool unreadable = false;
    return ScanFolder(scanFolder, typeId, visit, &unreadable);
}

bool CResInfoWriter::Generate(const CString& scanFolder, const CString& destFolder, CResource& work, const Take& take,
                              CObject* index)
{
    Groups groups;
    // Keys keep the order in which they are first met, not sorted order.
    groups.SetSorted(false);
    bool unreadable = false;
    bool result = ScanFolder(scanFolder, work.GetTypeId(), [&](const CString& path, DWORD number) {
        if (!SerializeFile(path, false, work)) return false;
        const BYTE key = take(number);
        CxArray<DWORD>* numbers = groups.Find(key);
        // A group is created at the first number with its key, and later numbers are appended in
        // scan order.
        if (!numbers) numbers = groups.AddNew(key);
        numbers->Add(number);
        return true;
    }, &unreadable);
    // An info file without the files of a folder that could not be read
    // would take the place of a whole one.
    if (unreadable) return false;
    // Written even when some files failed to load; their numbers are simply absent from the
    // groups.
    if (!Write(destFolder, work.GetTypeId(), groups, index)) result = false;
    return result;
}

bool CResInfoWriter::Write(const CString& destFolder, DWORD typeId, CObject& infos, CObject* index)
{
    // The failure cause names the file and the reason.
    const CString path = InfoFilePath(destFolder, typeId);
    try {
        CSaveFile file;
        if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
            const DWORD code = GetLastError();
            // The failure cause names the path and the system reason, and the code is put back for
            // the caller.
            SetFailureCause(path, DescribeSystemError(code));
            SetLastError(code);
            return false;
        }
        CArchive ar(&file, CArchive::store);
        infos.Serialize(ar);
        if (index) index->Serialize(ar);
        ar.Close();
        file.Close();
    } catch (const CException& e) {
        // The platform's exceptions; the save is discarded.
        SetFailureCause(e, path);
        return false;
    } catch (...) {
        SetFailureCause(path, "the file could not be written");
        return false;
    }
    return true;
}

bool CResInfoWriter::ListedNothing()
{
    const DWORD code = GetLastError();
    const int err = GetLastErrno();
    // A listing is empty only when both the Win32 code and an errno of 0 or ENOENT say not found.
    return (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) && (err == 0 || err == ENOENT);
}

CString CResInfoWriter::InfoFilePath(const CString& folder, DWORD typeId)
{
    CString path;
    // Folder data and type 16 give data\r0000016.ari.
    path.Format("%sr%07d.ari", AddBackslash(folder).c_str(), int(typeId));
    return path;
}

DWORD CResInfoWriter::NumberOfPath(const CString& path)
{
    const int length = path.GetLength();
    // A path shorter than eleven characters cannot hold seven digits and ".ars", so the number is
    // 0.
    if (length < 11) return 0;
    char digits[8] = {};
    // For ...\r0001234.ars the last eleven characters are 0001234.ars, and their first seven give
    // 1234; the extension itself is not checked.
    for (int i = 0; i < 7; ++i) digits[i] = path[length - 11 + i];
    // atoi stops at the first non-digit, so the characters 12ab567 give 12.
    return static_cast<DWORD>(std::atoi(digits));
}

BYTE CResInfoWriter::GrammarFlag(const CResource& resource)
{
    for (DWORD i = 0; i < resource.m_Tags.GetSize(); ++i) {
        const CxWTag& tag = resource.m_Tags[i];
        // The first matching tag ends the walk.
        if (tag.GetKind() == kGrammarKind && tag.GetFirstValue() == kGrammarNumber) return 1;
    }
    return 0;
}
