// The package operations of CLessonsData: copying a lesson's item and
// detailed-data files between content folders and making the lesson sets.
#include "CLessonsData.h"
#include "FailureCause.h"

#include <set>
#include <string>

#include "CTestableData.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"

namespace {

// The end of a line that tells a failed call: its cause.
CString CopyCause() { return CString((" (" + DescribeSystemError(GetLastError()) + ")\n").c_str()); }

// Makes a Diag folder with its parents; one not made is told with its cause,
// and the copies into it go on, each told.
bool MakeDiagFolder(const CString& folder, CString* errors)
{
    if (CreateDirectoryPath(folder)) return true;
    *errors += "\nDiag error : Cannot create : " + folder + CopyCause();
    return false;
}

// Copies the files of sourceDiag matching pattern into packageDiag: every
// match, or the first in name order when first is set.
bool CopyMatching(const CString& sourceDiag, const CString& pattern, bool first, const CString& packageDiag,
                  CString* errors)
{
    std::vector<FileInfo> found;
    std::vector<CString> names;
    if (FindFiles(sourceDiag + pattern, found)) {
        for (const FileInfo& f : found)
            if ((f.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(f.name);
    } else if (const DWORD code = GetLastError(); code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
        // A folder that cannot be listed is not one without the files.
        *errors += "\nDiag error : Cannot read : " + sourceDiag + " (" + DescribeSystemError(code).c_str() + ")\n";
        return false;
    }
    if (names.empty()) {
        *errors += "\nDiag error : Cannot find : " + sourceDiag + pattern + "\n";
        return false;
    }
    if (first) names.resize(1);
    bool ok = true;
    for (const CString& name : names) {
        if (!CopyFile(sourceDiag + name, packageDiag + name, FALSE)) {
            *errors += "\nDiag error : Cannot copy : " + sourceDiag + name + " in " + packageDiag + name + CopyCause();
            ok = false;
        }
    }
    return ok;
}

}  // namespace

bool CLessonsData::MakeLessonSets(CGloV6* glossary, CGramV6* grammar, const CString& folder, const CString& shownDiag,
                                  CString* errors)
{
    CTestableData data;
    data.Reset();
    data.Load(folder, glossary, grammar);
    bool ok = true;
    std::set<std::string> told;
    for (BYTE level = 0; level <= 4; ++level) {
        std::vector<DWORD> lessons;
        if (!GetLessonNumVect(level, folder, &lessons)) {
            *errors += "\nDiag error : Cannot read : " + GetFailureCause().file + " (" +
                       GetFailureCause().reason.c_str() + ")\n";
            return false;
        }
        if (lessons.empty()) continue;
        std::vector<FailureCause> unreadable;
        ClearFailureCause();
        const DWORD id = data.GetLessonSetID(lessons, &unreadable);
        const FailureCause notSaved = GetFailureCause();
        // The set is made without them; each is told once.
        for (const FailureCause& cause : unreadable) {
            const CString shown = shownDiag + cause.file.Mid(cause.file.ReverseFind('\\') + 1);
            if (!told.insert(shown.str()).second) continue;
            *errors += "\nDiag error : Cannot read : " + shown + " (" + cause.reason.c_str() + ")\n";
            ok = false;
        }
        CString name;
        name.Format(CTestableData::LESSON_SET_DATA_FILE_FORMAT, static_cast<int>(id));
        // A set whose file could not be written stays only in memory.
        if (id == 0xFFFFFFFF || !FileExists(data.GetDiagFolder() + name)) {
            // A set file not written is named, with the cause of its save.
            if (id != 0xFFFFFFFF && notSaved.file == data.GetDiagFolder() + name)
                *errors += "\nDiag error : Cannot create lessonSetData : " + shownDiag + name + " (" +
                           notSaved.reason.c_str() + ")\n";
            else
                *errors += "\nDiag error : Cannot create lessonSetData\n";
            ok = false;
        }
    }
    return ok;
}

bool CLessonsData::GeneratePackage(BYTE, CGloV6* glossary, CGramV6* grammar, CString source,
                                   const std::vector<DWORD>& numbers, CString package, CString* errors)
{
    const CString sourceDiag = WithBackslash(source) + DISCIPLINE_DIAG_FOLDER;
    const CString packageDiag = WithBackslash(package) + DISCIPLINE_DIAG_FOLDER;
    bool ok = MakeDiagFolder(packageDiag, errors);
    for (DWORD k : numbers) {
        const bool lesson = k >= 1000;
        CString ai, ldd;
        ai.Format(lesson ? LESSON_ACTITEMS_FILE_FMT_SEARCH_LESSON : LESSON_ACTITEMS_FILE_FMT_SEARCH_VIDEO,
                  static_cast<int>(k));
        ldd.Format(lesson ? CTestableData::LDD_FILE_FMT_SEARCH_LESSON : CTestableData::LDD_FILE_FMT_SEARCH_VIDEO,
                   static_cast<int>(k));
        ok = CopyMatching(sourceDiag, ai, !lesson, packageDiag, errors) && ok;
        ok = CopyMatching(sourceDiag, ldd, !lesson, packageDiag, errors) && ok;
    }
    if (ok) ok = MakeLessonSets(glossary, grammar, package, sourceDiag, errors);
    return ok;
}

bool CLessonsData::MergePackages(CGloV6* glossary, CGramV6* grammar, CString package, CString content,
                                 CString* errors)
{
    const CString packageDiag = WithBackslash(package) + DISCIPLINE_DIAG_FOLDER;
    const CString contentDiag = WithBackslash(content) + DISCIPLINE_DIAG_FOLDER;
    bool ok = MakeDiagFolder(contentDiag, errors);
    std::vector<DWORD> lessons;
    if (!GetLessonNumVect(0, package, &lessons)) {
        *errors += "\nDiag error : Cannot read : " + GetFailureCause().file + " (" + GetFailureCause().reason.c_str() +
                   ")\n";
        return false;
    }
    for (DWORD n : lessons) {
        CString ai, ldd;
        ai.Format(LESSON_ACTITEMS_FILE_FORMAT, static_cast<int>(n));
        ldd.Format(CTestableData::LESSON_DETAILED_DATA_FILE_FORMAT, static_cast<int>(n));
        for (const CString& name : {ai, ldd}) {
            if (!CopyFile(packageDiag + name, contentDiag + name, FALSE)) {
                *errors += "\nDiag error : Cannot copy : " + packageDiag + name + " in " + contentDiag + name + CopyCause();
                ok = false;
            }
        }
    }
    for (DWORD id = 0;; ++id) {
        CString name;
        name.Format(CTestableData::LESSON_SET_DATA_FILE_FORMAT, static_cast<int>(id));
        if (!FileExists(contentDiag + name)) break;
        if (!DeleteFileForce(contentDiag + name)) {
            *errors += "\nDiag error : Cannot remove : " + contentDiag + name + "\n";
            ok = false;
        }
    }
    return MakeLessonSets(glossary, grammar, content, contentDiag, errors) && ok;
}
