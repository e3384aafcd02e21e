/*
 * For every discipline section of the root's Content.ini, WriteOfflineCopies reads the type's info
 * list, finds each listed number in the section's course folders, reads and resolves it with a UNC
 * key, and saves the copy. Before each step the thread's failure cause is cleared, so the note
 * lambda reports that step's own cause or, when none was set, the system error text. A failure
 * ends only its section or file; the loop goes on and the result turns false. The PrepareOffline
 * methods and WriteResolvedMediaLists each supply an info list and a resource of their type,
 * reused for every file.
 */
#include "OfflineCopies.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "CINIFile.h"
#include "CResInfoWriter.h"
#include "FailureCause.h"
#include "CResDictation.h"
#include "CResDictationInfos.h"
#include "CResMediaList.h"
#include "CResMediaListInfos.h"
#include "CResPhonetics.h"
#include "CResPhoneticsInfos.h"
#include "CResSentences.h"
#include "CResSentencesInfos.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"
#include "ResourceId.h"

namespace {

constexpr BYTE kKeyHost = 17;
constexpr BYTE kKeyQuality = 3;

// True when folder (with a backslash) is root or lies inside it, on the
// normalized texts.
bool IsInside(const CString& root, const CString& folder)
{
    // Both get a trailing backslash first. Without it, root "C:\Pkg" would count "C:\Pkg2" as
    // inside; as "C:\Pkg\" it is no prefix of "C:\Pkg2\". The comparison ignores case.
    const CString r = NormalizePath(AddBackslash(root));
    const CString f = NormalizePath(AddBackslash(folder));
    return f.GetLength() >= r.GetLength() && f.Left(r.GetLength()).CompareNoCase(r) == 0;
}

// The course numbers of the "C%04d" folders of folder, in name order; false
// (the last error set) when folder is there but cannot be listed.
bool CourseNumbers(const CString& folder, std::vector<DWORD>& courses)
{
    // Emptied first, so a failed listing leaves no numbers.
    courses.clear();
    std::vector<FileInfo> found;
    if (!FindFiles(folder + "C????", found)) return CResInfoWriter::ListedNothing();
    for (const FileInfo& f : found) {
        if (!(f.attributes & FILE_ATTRIBUTE_DIRECTORY) || f.name.GetLength() != 5) continue;
        bool digits = true;
        for (int i = 1; i < 5; ++i) digits = digits && std::isdigit(static_cast<unsigned char>(f.name[i]));
        // Names with a non-digit get 0x1000 and are dropped. A four-digit value is also kept only
        // below 0x1000, so "C0012" gives 12 and "C5000" is skipped.
        const DWORD course = digits ? DWORD(std::atoi(f.name.c_str() + 1)) : 0x1000;
        if (course < 0x1000) courses.push_back(course);
    }
    return true;
}

}  // namespace

bool WriteOfflineCopies(const CString& root, bool clearPaths, CResPlainInfos& infos, CResource& resource,
                        std::vector<OfflineProblem>* problems)
{
    // The failure of the last call, kept with its file for the caller.
    const auto note = [&](DWORD discipline, const CString& file, bool copy = false) {
        // The code is saved and set back so that the last error still tells this failure after the
        // push and the message lookup.
        const DWORD code = GetLastError();
        const FailureCause cause = GetFailureCause();
        if (problems) problems->push_back({discipline, file, cause.IsEmpty() ? DescribeSystemError(code) : cause.reason, copy});
        SetLastError(code);
    };
    CINIFile ini;
    ClearFailureCause();
    if (!ini.Load(root + "Content.ini")) {
        note(0, root + "Content.ini");
        return false;
    }
    CString common;
    if (ini.SetSection("Common")) common = ini.GetString("Local");
    // The info files are read under the Common section's Local root; with no such value, under
    // root itself.
    common = common.IsEmpty() ? root : AddBackslash(common);

    const DWORD type = resource.GetTypeId();
    bool result = true;
    // Sections are read as "001", "002", ... and the first missing number ends the loop: with 001,
    // 002 and 004, section 004 is never read.
    for (int n = 1;; ++n) {
        CString section;
        section.Format("%03d", n);
        if (!ini.SetSection(section)) break;
        const DWORD discipline = static_cast<DWORD>(ini.GetInt("Discipline"));
        CString disciplineFolder;
        // Example: discipline 7 gives "D007\".
        disciplineFolder.Format("D%03d\\", int(discipline));
        CString local = ini.GetString("Local");
        local = local.IsEmpty() ? root + disciplineFolder : AddBackslash(local);
        // Copies are written beside the resources: never outside the package.
        if (!IsInside(root, local)) {
            // The failure is reported as access denied, with no cause left over from an earlier
            // call.
            ClearFailureCause();
            SetLastError(ERROR_ACCESS_DENIED);
            note(discipline, local);
            result = false;
            continue;
        }
        CString infoFile;
        // Example: common "C:\Pkg\", discipline 7 and type 12 give "C:\Pkg\D007\r0000012.ari".
        infoFile.Format("%s%sr%07d.ari", common.c_str(), disciplineFolder.c_str(), int(type));
        ClearFailureCause();
        if (!infos.Load(infoFile)) {
            note(discipline, infoFile);
            result = false;
            continue;
        }
        CxArray<DWORD> numbers;
        // The result is not checked; whatever numbers it filled are used.
        static_cast<void>(infos.GetIds(0, &numbers));
        CDisciplineKey key;
        key.m_byHost = kKeyHost;
        key.m_dwDisciplineId = discipline;
        key.m_byPreferredQuality = kKeyQuality;
        key.m_dwRootKind = CDisciplineKey::ROOT_UNC;
        std::vector<DWORD> courses;
        if (!CourseNumbers(local, courses)) {
            ClearFailureCause();
            note(discipline, local);
            result = false;
            continue;
        }
        // A number is searched in every course folder, and each course that holds it gets its own
        // copy.
        for (DWORD i = 0; i < numbers.GetSize(); ++i) {
            bool found = false;
            for (const DWORD course : courses) {
                const CString path = GetResourceFilePath(local, type, MakeResourceId(course, numbers[i]));
                if (!FileExists(path)) continue;
                found = true;
                ClearFailureCause();
                if (!SerializeFile(path, false, resource)) {
                    note(discipline, path);
                    result = false;
                    // A file that does not read moves on to the next course; found is already
                    // true, so no not-found problem follows for this number.
                    continue;
                }
                // Resolved paths are not part of the file: both copies hold the same bytes.
                ClearFailureCause();
                resource.ResolveMediaPaths(&key, local, local);
                // A referenced item that is there but did not read would leave
                // its media out of the copy; one that is missing stays missing.
                if (const FailureCause referenced = GetFailureCause();
                    !referenced.IsEmpty() && !referenced.file.IsEmpty() && PathFileExists(referenced.file)) {
                    note(discipline, referenced.file);
                    result = false;
                    continue;
                }
                const CString copy = ChangeFileExt(path, clearPaths ? "arh" : "aro");
                ClearFailureCause();
                if (!SerializeFile(copy, true, resource)) {
                    note(discipline, copy, true);
                    result = false;
                }
            }
            if (!found) {
                ClearFailureCause();
                SetLastError(ERROR_FILE_NOT_FOUND);
                // The path reported is built from the bare number, without a course.
                note(discipline, GetResourceFilePath(local, type, numbers[i]));
                result = false;
            }
        }
    }
    return result;
}

// The offline copies of each type that has them, with its info list and a
// working resource.

bool CResDictation::PrepareOffline(const CString& root, BYTE clearPaths)
{
    CResDictationInfos infos;
    CResDictation dictation;
    return WriteOfflineCopies(root, clearPaths != 0, infos, dictation);
}

bool CResPhonetics::PrepareOffline(const CString& root, BYTE clearPaths)
{
    CResPhoneticsInfos infos;
    CResPhonetics phonetics;
    return WriteOfflineCopies(root, clearPaths != 0, infos, phonetics);
}

bool CResSentences::PrepareOffline(const CString& root, BYTE clearPaths)
{
    CResSentencesInfos infos;
    CResSentences sentences;
    return WriteOfflineCopies(root, clearPaths != 0, infos, sentences);
}

bool WriteResolvedMediaLists(const CString& root, bool clearPaths)
{
    CResMediaListInfos infos;
    CResMediaList list;
    // Takes the flag as a bool, where the PrepareOffline methods convert a BYTE.
    return WriteOfflineCopies(root, clearPaths, infos, list);
}
