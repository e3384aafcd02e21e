/*
 * Embeds a learner's data files into section 10700 of a mail item, then later counts, names and
 * extracts them. Write creates the section and fills the list sub-sections 10702, 10703 and 11705
 * with files at ids 0, 1, and so on. It adds the two options files directly under 10700, then
 * records every carried name through AddCarriedFileNames. Read fills the three name arrays kept in
 * the object. The Extract methods for listed files check their index against those arrays, so Read
 * must run first on the same object.
 */
#include "CMailItemUserFiles.h"

#include "CMailItem.h"
#include "CMailItemAttachments.h"
#include "CodePage.h"
#include "FileAndSystemUtilities.h"

namespace {

enum : WORD {
    kOptionsFile = 10701,
    kTracking = 10702,
    kDiagnosis = 10703,
    kOptionsUpdate = 10704,
    kLearningPath = 11705,
};

// The name a file travels under is its file name, tagged with the ANSI code page.
CxWcpString CarriedName(const char* path) { return CxWcpString(GetFileName(path), static_cast<int>(GetACP())); }

// Embeds the files as ids 0, 1, ... of sub-section id; their names go to names.
bool AddFiles(CMailItem& item, WORD id, const CStringArray& paths, CxWcpStringArray& names)
{
    // An empty list makes no sub-section and counts as success; ReadNames then finds no section
    // and reports zero.
    if (paths.GetSize() == 0) return true;
    // Ids are WORDs, so a list of more than 0xFFFF paths fails before anything is added.
    if (paths.GetSize() > 0xFFFF || !item.CreateSection(id)) return false;
    bool ok = true;
    for (DWORD i = 0; i < static_cast<DWORD>(paths.GetSize()); ++i) {
        const CxWcpString name = CarriedName(paths[i]);
        // A file that fails still has its name recorded, so names follows paths one for one
        // whatever AddFile returned.
        ok = item.AddFile(static_cast<WORD>(i), paths[i], name) && ok;
        names.AddCopy(name);
    }
    item.LeaveSection();
    return ok;
}

void ReadNames(CMailItem& item, WORD id, CxWcpStringArray& names, WORD& count)
{
    names.RemoveAll();
    count = 0;
    if (!item.EnterSection(id)) return;
    CxWcpString name;
    // Names are read at ids 0, 1, and so on, up to the first id with no file; count is the length
    // of that unbroken run from id 0.
    for (DWORD i = 0; i < 0xFFFF && item.GetFileInfo(static_cast<WORD>(i), &name, nullptr); ++i) names.AddCopy(name);
    count = static_cast<WORD>(names.GetSize());
    item.LeaveSection();
}

}  // namespace

bool CMailItemUserFiles::Write(CMailItem& item, const CStringArray& tracking, const CStringArray& diagnosis,
                               const CString& optionsFile, const CStringArray& learningPath,
                               const CString& optionsUpdate)
{
    if (item.FindEntry(ITEM_USER_FILES) || !item.CreateSection(ITEM_USER_FILES)) return false;
    CxWcpStringArray trackingNames, diagNames, learningNames;
    bool ok = AddFiles(item, kTracking, tracking, trackingNames);
    ok = AddFiles(item, kDiagnosis, diagnosis, diagNames) && ok;
    const bool withOptions = !optionsFile.IsEmpty() && FileExists(optionsFile);
    // The options file is carried only when it exists, and AddFile's result is kept out of ok.
    if (withOptions) (void)item.AddFile(kOptionsFile, optionsFile, CarriedName(optionsFile));
    ok = AddFiles(item, kLearningPath, learningPath, learningNames) && ok;
    const bool withUpdate = !optionsUpdate.IsEmpty() && FileExists(optionsUpdate);
    if (withUpdate) (void)item.AddFile(kOptionsUpdate, optionsUpdate, CarriedName(optionsUpdate));
    item.LeaveSection();

    // The names are gathered in the order the files were embedded: tracking, diagnosis, options
    // file, learning path, options update.
    CxWcpStringArray names;
    for (DWORD i = 0; i < trackingNames.GetSize(); ++i) names.AddCopy(trackingNames.GetAt(i));
    for (DWORD i = 0; i < diagNames.GetSize(); ++i) names.AddCopy(diagNames.GetAt(i));
    if (withOptions) names.AddCopy(CarriedName(optionsFile));
    for (DWORD i = 0; i < learningNames.GetSize(); ++i) names.AddCopy(learningNames.GetAt(i));
    if (withUpdate) names.AddCopy(CarriedName(optionsUpdate));
    // Failing to record the names fails the call even when every file went in.
    return AddCarriedFileNames(item, names) && ok;
}

bool CMailItemUserFiles::Read(CMailItem& item, WORD& tracking, WORD& diagnosis, WORD& options, WORD& learningPath,
                              WORD& update)
{
    // All counts are zeroed first, so a mail without section 10700 reports nothing carried.
    tracking = diagnosis = options = learningPath = update = 0;
    if (!item.EnterSection(ITEM_USER_FILES)) return false;
    // The options files sit directly under 10700, so each count is 0 or 1 from presence alone.
    options = item.GetFileInfo(kOptionsFile, nullptr, nullptr) ? 1 : 0;
    update = item.GetFileInfo(kOptionsUpdate, nullptr, nullptr) ? 1 : 0;
    ReadNames(item, kTracking, m_TrackingNames, tracking);
    ReadNames(item, kDiagnosis, m_DiagNames, diagnosis);
    ReadNames(item, kLearningPath, m_LearningPathNames, learningPath);
    item.LeaveSection();
    return true;
}

bool CMailItemUserFiles::ExtractCarried(CMailItem& item, WORD section, const CxWcpStringArray& names, DWORD index,
                                        const char* destination)
{
    if (!item.EnterSection(ITEM_USER_FILES)) return false;
    bool ok = false;
    if (item.EnterSection(section)) {
        // index is checked against the names Read gathered, not against the section; an index past
        // them fails without extracting anything.
        ok = index < names.GetSize() && item.ExtractFile(static_cast<WORD>(index), destination, true);
        item.LeaveSection();
    }
    // The outer section is left even when the sub-section was missing, which keeps enters and
    // leaves paired.
    item.LeaveSection();
    return ok;
}

bool CMailItemUserFiles::ExtractTrackingFile(CMailItem& item, DWORD index, const char* destination)
{
    return ExtractCarried(item, kTracking, m_TrackingNames, index, destination);
}

bool CMailItemUserFiles::ExtractDiagFile(CMailItem& item, DWORD index, const char* destination)
{
    return ExtractCarried(item, kDiagnosis, m_DiagNames, index, destination);
}

bool CMailItemUserFiles::ExtractLearningPathFile(CMailItem& item, DWORD index, const char* destination)
{
    return ExtractCarried(item, kLearningPath, m_LearningPathNames, index, destination);
}

bool CMailItemUserFiles::ExtractOptionsIniFile(CMailItem& item, const char* destination)
{
    if (!item.EnterSection(ITEM_USER_FILES)) return false;
    const bool ok = item.ExtractFile(kOptionsFile, destination, true);
    item.LeaveSection();
    return ok;
}

bool CMailItemUserFiles::ExtractOptionsUpdFile(CMailItem& item, const char* destination)
{
    if (!item.EnterSection(ITEM_USER_FILES)) return false;
    const bool ok = item.ExtractFile(kOptionsUpdate, destination, true);
    item.LeaveSection();
    return ok;
}
