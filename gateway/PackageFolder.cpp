// The package export: cgExportPackage, cgExportCustomizedPackage and the
// folder they build, GeneratePackageFolder.
#include "PackageFolder.h"

#include <cstdarg>
#include <memory>
#include <new>
#include <set>
#include <utility>
#include <string>
#include <unordered_set>
#include <vector>

#include "CClassV6Impl.h"
#include "CLessonsData.h"
#include "CWnd.h"
#include "Coursebase.h"
#include "FileAndSystemUtilities.h"
#include "FailureCause.h"
#include "FileCopyBatch.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"
#include "OfflineCopies.h"
#include "PackageExports.h"
#include "PartialContent.h"
#include "ResourceId.h"
#include "SystemMessages.h"
// The resource types and their info-file writers.
#include "CResComposition.h"
#include "CResCompositionInfos.h"
#include "CResCulturalCard.h"
#include "CResCulturalCardInfos.h"
#include "CResDictation.h"
#include "CResDictationInfos.h"
#include "CResFillInTheBlanks.h"
#include "CResFillInTheBlanksInfos.h"
#include "CResGrammarExercise.h"
#include "CResGrammarExerciseInfos.h"
#include "CResGrammaticalNature.h"
#include "CResGrammaticalNatureInfos.h"
#include "CResMedia1005.h"
#include "CResMedia1005Infos.h"
#include "CResMedia1006.h"
#include "CResMedia1006Infos.h"
#include "CResMedia2000.h"
#include "CResMedia2000Infos.h"
#include "CResMediaList.h"
#include "CResMediaListInfos.h"
#include "CResInfoWriter.h"
#include "CResMysteriousPhrase.h"
#include "CResMysteriousPhraseInfos.h"
#include "CResPatchWork.h"
#include "CResPatchWorkInfos.h"
#include "CResPhonetics.h"
#include "CResPhoneticsInfos.h"
#include "CResPicturePositions.h"
#include "CResPicturePositionsInfos.h"
#include "CResPictureWordAssociation.h"
#include "CResPictureWordAssociationInfos.h"
#include "CResPictures.h"
#include "CResPicturesInfos.h"
#include "CResRiddle.h"
#include "CResRiddleInfos.h"
#include "CResRightWord.h"
#include "CResRightWordInfos.h"
#include "CResSentences.h"
#include "CResSentencesInfos.h"
#include "CResTextToText.h"
#include "CResTextToTextInfos.h"
#include "CResType18.h"
#include "CResType18Infos.h"
#include "CResVideoPicture.h"
#include "CResVideoPictureInfos.h"
#include "CResVideoQuestions.h"
#include "CResVideoQuestionsInfos.h"
#include "CResWordAssociation.h"
#include "CResWordAssociationInfos.h"
#include "CResWordBox.h"
#include "CResWordBoxInfos.h"
#include "CResWordOrder.h"
#include "CResWordOrderInfos.h"

namespace {

constexpr DWORD kGlossaryNumber = 1001;
constexpr DWORD kGrammarNumber = 1002;
constexpr DWORD kMediaListType = 40;
// Progress positions after the resources: n + these.
constexpr WORD kAfterDatabase = 1;
constexpr WORD kAfterGlossary = 5;
constexpr WORD kAfterGrammar = 11;
constexpr WORD kDone = 16;

// A type the export copies: an empty resource of it and its info-file writer.
struct ExportedType {
    DWORD id;
    std::unique_ptr<CResource> (*make)();
    bool (*generate)(const CString& scanFolder, const CString& destFolder);
};

template <typename R>
std::unique_ptr<CResource> Make()
{
    return std::make_unique<R>();
}

// In the order the info files are written. Types 6 and 11 have none.
const ExportedType kTypes[] = {
    {1, Make<CResWordAssociation>, CResWordAssociationInfos::Generate},
    {2, Make<CResWordOrder>, CResWordOrderInfos::Generate},
    {3, Make<CResFillInTheBlanks>, CResFillInTheBlanksInfos::Generate},
    {4, Make<CResMysteriousPhrase>, CResMysteriousPhraseInfos::Generate},
    {5, Make<CResDictation>, CResDictationInfos::Generate},
    {7, Make<CResRightWord>, CResRightWordInfos::Generate},
    {8, Make<CResVideoQuestions>, CResVideoQuestionsInfos::Generate},
    {9, Make<CResPictureWordAssociation>, CResPictureWordAssociationInfos::Generate},
    {10, Make<CResPhonetics>, CResPhoneticsInfos::Generate},
    {12, Make<CResGrammarExercise>, CResGrammarExerciseInfos::Generate},
    {13, Make<CResWordBox>, CResWordBoxInfos::Generate},
    {14, Make<CResComposition>, CResCompositionInfos::Generate},
    {15, Make<CResTextToText>, CResTextToTextInfos::Generate},
    {16, Make<CResGrammaticalNature>, CResGrammaticalNatureInfos::Generate},
    {17, Make<CResCulturalCard>, CResCulturalCardInfos::Generate},
    {18, Make<CResType18>, CResType18Infos::Generate},
    {19, Make<CResPicturePositions>, CResPicturePositionsInfos::Generate},
    {20, Make<CResPatchWork>, CResPatchWorkInfos::Generate},
    {21, Make<CResRiddle>, CResRiddleInfos::Generate},
    {28, Make<CResSentences>, CResSentencesInfos::Generate},
    {40, Make<CResMediaList>, CResMediaListInfos::Generate},
    {1003, Make<CResVideoPicture>, CResVideoPictureInfos::Generate},
    {1005, Make<CResMedia1005>, CResMedia1005Infos::Generate},
    {1006, Make<CResMedia1006>, CResMedia1006Infos::Generate},
    {1010, Make<CResPictures>, CResPicturesInfos::Generate},
    {2000, Make<CResMedia2000>, CResMedia2000Infos::Generate},
};

// An empty resource of the type; null for a type the export does not copy.
std::unique_ptr<CResource> MakeResource(DWORD type)
{
    for (const ExportedType& t : kTypes)
        if (t.id == type) return t.make();
    return nullptr;
}

// Appends the formatted text and a line break.
void AppendLine(CString* errors, const char* format, ...)
{
    CString line;
    va_list args;
    va_start(args, format);
    line.FormatV(format, args);
    va_end(args);
    *errors += line;
    *errors += "\n";
}

void Send(CWnd* progress, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (progress) progress->SendMessage(message, wParam, lParam);
}

void SetPosition(CWnd* progress, DWORD position) { Send(progress, PBM_SETPOS, position, 0); }

CString Folder(const CString& base, DWORD number)
{
    CString folder;
    folder.Format("%sC%04d\\r%07d", base.c_str(), 0, static_cast<int>(number));
    return folder;
}

// The text before the last backslash.
CString CutAtLastBackslash(const CString& path)
{
    const int last = path.ReverseFind('\\');
    return last < 0 ? path : path.Left(last);
}

std::u16string Utf16Of(const CxWString& text)
{
    return std::u16string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

LONG Signed(DWORD value) { return static_cast<LONG>(value); }

bool Begin(CContentDatabase& database)
{
    try {
        database.m_pConnection->BeginTrans();
        return true;
    } catch (const CDbError& e) {
        database.ReportComError(0, e);
        return false;
    }
}

bool Commit(CContentDatabase& database)
{
    try {
        database.m_pConnection->CommitTrans();
        return true;
    } catch (const CDbError& e) {
        database.ReportComError(0, e);
        return false;
    }
}

// The database's last error after a statement failed: " in FILE ([source]
// [description] {message})", or just " in FILE"; without FILE when it is empty.
CString DbCause(const CContentDatabase& database, const CString& file)
{
    CString text = file.IsEmpty() ? CString() : " in " + file;
    if (!database.m_strError.IsEmpty()) text += " (" + database.m_strError + ")";
    return text;
}

// The rows of the packages chosen into the new database; false (the message
// appended) at the first that fails.
bool AddPackageRows(CContentDatabase& database, const CPackageList& packages,
                    const CPackageTranslationList* translations, const std::unordered_set<DWORD>& chosen,
                    const CString& file, CString* errors)
{
    for (DWORD i = 0; i < packages.GetCount(); ++i) {
        const DWORD packageId = packages.GetKeyAt(i);
        const CPackage* package = packages.GetAt(i);
        if (!package || !chosen.count(packageId)) continue;
        bool added = false;
        try {
            added = database.Execute(u"INSERT INTO t_Packages VALUES (?, ?, ?, ?)",
                                     {CDbVariant::I4(Signed(packageId)),
                                      CAdoRecordset::DateValue(package->m_DateLastGeneration),
                                      CDbVariant::I4(Signed(package->m_Version)),
                                      CDbVariant::I4(Signed(package->m_IdString))});
        } catch (const CDbError& e) {
            // A date that no date column holds.
            database.ReportComError(0, e);
        }
        if (!added) {
            AppendLine(errors, "Can not add Package [%ld], PackageId = %ld%s", Signed(package->m_IdString),
                       Signed(packageId), DbCause(database, file).c_str());
            return false;
        }
        for (DWORD j = 0; translations && j < translations->GetCount(); ++j) {
            const CPackageTranslation* translation = translations->GetAt(j);
            if (!translation || translation->m_IdString != package->m_IdString) continue;
            const CxWcpString& text = translation->m_String;
            if (!database.Execute(u"INSERT INTO t_Translations VALUES (?, ?, ?, ?)",
                                  {CDbVariant::I4(Signed(translation->m_IdString)),
                                   CDbVariant::I4(translation->m_IdLanguage),
                                   CDbVariant::I4(Signed(translation->m_IdDataType)),
                                   CDbVariant::Text(Utf16Of(text.m_Text))})) {
                AppendLine(errors, "Can not add Translation [%ld], String = %s%s", Signed(translation->m_IdString),
                           text.m_Text.ToMultiByte(text.m_CodePage).c_str(), DbCause(database, file).c_str());
                return false;
            }
        }
    }
    return true;
}

// The cause of the last failed call of this thread, in words.
std::string LastCause() { return DescribeSystemError(GetLastError()); }

// The media a resource names, checked under the source folder: each file
// found in no quality folder is a problem line (a package without it would
// be short of it in silence).
void CheckMedia(CResource& resource, const CString& source, const CString& local, DWORD id,
                const CxArray<BYTE>& qualities, CString* errors)
{
    CString report;
    if (resource.CheckContent(local, qualities, &report, id)) return;
    const std::string text = report.str();
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line.erase(0, first);
        AppendLine(errors, "Can not copy the media of file: %s (%s)", source.c_str(), line.c_str());
    }
}

// Files of the package whose problem is told already: a later failure to read
// them is not told again.
class ToldFiles {
public:
    void Add(const CString& path) { m_paths.push_back(path); }
    bool Has(const CString& path) const
    {
        for (const CString& p : m_paths)
            if (p.CompareNoCase(path) == 0) return true;
        return false;
    }

private:
    std::vector<CString> m_paths;
};

// Copies one package resource (type, id) and its media into package;
// problems are appended and the export goes on. Adds a media list's id to
// items, and the copy to told when it is missing or does not load.
void CopyResource(FileCopyBatch& batch, const CDiscipline& discipline, const CString& package, DWORD type, DWORD id,
                  const CxArray<BYTE>& qualities, std::set<DWORD>& items, ToldFiles& told, CString* errors)
{
    std::unique_ptr<CResource> resource = MakeResource(type);
    if (!resource) return;
    if (type == kMediaListType) items.insert(id);
    const CString& local = discipline.m_strLocalRoot;
    const CString source = GetResourceFilePath(local, resource->GetTypeId(), id);
    const CString target = GetResourceFilePath(package, resource->GetTypeId(), id);
    const CString folder = GetFileDir(target);
    if (!DirectoryExists(folder) && !CreateDirectoryPath(folder)) {
        AppendLine(errors, "Can not create directory : %s (%s)", folder.c_str(), LastCause().c_str());
        told.Add(target);
    }
    // The cause may be the target's (its folder not made, a full disk): it is
    // named with it.
    ClearFailureCause();
    if (FileExists(source) && !batch.Copy(source, target, FALSE)) {
        const FailureCause kind = GetFailureCause();
        AppendLine(errors, "Can not copy file: %s (to %s: %s)", source.c_str(), target.c_str(),
                   !kind.IsEmpty() && kind.file == source ? kind.reason.c_str() : LastCause().c_str());
        told.Add(target);
    }
    ClearFailureCause();
    if (!SerializeFile(source, false, resource.get())) {
        told.Add(target);
        // A file that is there opened: it did not read.
        const std::string cause = GetFailureCause().reason;
        const char* what = FileExists(source) ? "Can not read file" : "Can not open file";
        if (cause.empty())
            AppendLine(errors, "%s: %s", what, source.c_str());
        else
            AppendLine(errors, "%s: %s (%s)", what, source.c_str(), cause.c_str());
        return;
    }
    // A media file the resource names that is missing, unreadable or not a
    // file fails the export, with its name and the cause.
    const int before = errors->GetLength();
    CheckMedia(*resource, source, local, id, qualities, errors);
    if (errors->GetLength() != before) return;
    ClearFailureCause();
    if (!resource->CopyMediaFiles(package, id, qualities, local)) {
        const FailureCause cause = GetFailureCause();
        if (cause.IsEmpty())
            AppendLine(errors, "Can not copy the media of file: %s (%s)", source.c_str(), LastCause().c_str());
        else
            AppendLine(errors, "Can not copy the media of file: %s (%s: %s)", source.c_str(), cause.file.c_str(),
                       cause.reason.c_str());
    }
}

}  // namespace

bool GeneratePackageFolder(CCoursebaseState& state, CContentDatabase* database, const CPackageList* packages,
                           const CPackageTranslationList* translations, const CPackageResourceList* resources,
                           const CxArray<DWORD>* packageIds, DWORD id, const CxArray<BYTE>* qualities,
                           const char* root, CWnd* progress, CString* errors, BYTE withLessons)
{
    std::unique_ptr<CContentDatabase> owned(database);
    if (!errors) return false;
    // Every file of the export, the writers' included, is flushed once, at the
    // end. Its copies are writable by their owner: a course is often on
    // read-only media, and a copy that keeps the mode could not be replaced.
    FileCopyBatch batch(FileCopyBatch::FlushMode::atEnd, FileCopyBatch::Permissions::ownerWritable);
    FileCopyBatch::ThreadScope scope(batch);
    const int before = errors->GetLength();
    CDiscipline* discipline = state.Find(id);
    if (!discipline || !owned) {
        AppendLine(errors, "Can not get Discipline n\xB0%d", static_cast<int>(id));
        return false;
    }
    const CxArray<BYTE> noQuality;
    const CxArray<BYTE>& levels = qualities ? *qualities : noQuality;
    const CString destination = AddBackslash(root ? root : "");
    CString package;
    package.Format("%sD%03d\\", destination.c_str(), static_cast<int>(id));

    // The database: made empty when missing, then its tables and rows. No
    // root: nothing is made relative to the current folder.
    CString shown, connect;
    shown.Format("DRIVER={%s};DBQ=%s%s", CContentDatabase::DRIVER, package.c_str(), CContentDatabase::FILE_NAME);
    const CString databaseFile = package + CContentDatabase::FILE_NAME;
    if (!destination.IsEmpty() && !DirectoryExists(package)) static_cast<void>(CreateDirectoryPath(package));
    if (destination.IsEmpty() || !CContentDatabase::ConnectionText(package, &connect) ||
        !owned->Open(connect, "", "", false, true)) {
        // The system's words for the failed call, when the driver's have none.
        const std::string cause = LastCause();
        CString why = DbCause(*owned, CString());
        if (why.str().find(cause) == std::string::npos) why += " (" + CString(cause.c_str()) + ")";
        AppendLine(errors, "Can not open %s!%s", shown.c_str(), why.c_str());
        return false;
    }
    // The tables and rows go in as one transaction, committed after the
    // last row; a failure before rolls them back as the database closes.
    if (!Begin(*owned)) {
        AppendLine(errors, "Can not open %s!%s", shown.c_str(), DbCause(*owned, CString()).c_str());
        return false;
    }
    const struct {
        const WCHAR* statement;
        const char* table;
    } tables[] = {
        {CContentDatabase::CREATE_PACKAGES, "t_Packages"},
        {CContentDatabase::CREATE_TRANSLATIONS, "t_Translations"},
        {CContentDatabase::CREATE_PACKAGES_RESOURCES, "t_PackagesResources"},
    };
    for (const auto& t : tables) {
        if (!owned->Execute(t.statement)) {
            AppendLine(errors, "Can not create %s table for %s!%s", t.table, shown.c_str(),
                       DbCause(*owned, CString()).c_str());
            return false;
        }
    }
    std::unordered_set<DWORD> chosen;
    for (DWORD i = 0; packageIds && i < packageIds->GetSize(); ++i) chosen.insert((*packageIds)[i]);
    if (packages && !AddPackageRows(*owned, *packages, translations, chosen, databaseFile, errors)) return false;

    // The resources, their rows and files.
    const DWORD count = resources ? resources->GetCount() : 0;
    Send(progress, PBM_SETRANGE, 0, MAKELPARAM(0, static_cast<WORD>(count + kDone)));
    std::set<DWORD> items;
    ToldFiles told;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD packageId = resources->GetKeyAt(i);
        const CPackageResource* row = resources->GetAt(i);
        const DWORD type = row ? row->m_IdResource : 0;
        const DWORD resourceId = row ? row->m_IdItem : 0;
        if (!owned->Execute(u"INSERT INTO t_PackagesResources VALUES (?, ?, ?)",
                            {CDbVariant::I4(Signed(packageId)), CDbVariant::I4(Signed(type)),
                             CDbVariant::I4(Signed(resourceId))})) {
            AppendLine(errors, "Can not add in PackageResource [%ld] Item [%ld]%s", Signed(type), Signed(resourceId),
                       DbCause(*owned, databaseFile).c_str());
            return false;
        }
        CopyResource(batch, *discipline, package, type, resourceId, levels, items, told, errors);
        if (i % 5 == 0) SetPosition(progress, i);
    }

    if (!Commit(*owned)) {
        AppendLine(errors, "Can not add the rows to %s!%s", shown.c_str(), DbCause(*owned, CString()).c_str());
        return false;
    }

    // Info files, then the offline copies of every discipline of the root.
    // A file of this package that is not written is a problem; another
    // discipline's copies are theirs to report.
    for (const ExportedType& t : kTypes) {
        ClearFailureCause();
        SetLastError(ERROR_SUCCESS);
        // A copied file that did not load is reported already; an info file
        // not written (the writer names it), a folder not listed or a copy
        // not read back are not.
        if (!t.generate(package, package)) {
            const FailureCause cause = GetFailureCause();
            const CString info = CResInfoWriter::InfoFilePath(package, t.id);
            if (cause.IsEmpty())
                AppendLine(errors, "Can not write the info file %s (%s)", info.c_str(), LastCause().c_str());
            else if (cause.file.CompareNoCase(info) == 0)
                AppendLine(errors, "Can not write the info file %s (%s)", cause.file.c_str(), cause.reason.c_str());
            else if (!told.Has(cause.file))
                AppendLine(errors, "Can not write the info file %s (%s: %s)", info.c_str(), cause.file.c_str(),
                           cause.reason.c_str());
            told.Add(info);
        }
    }
    {
        CResMediaListInfos listInfos;
        CResMediaList list;
        CResDictationInfos dictationInfos;
        CResDictation dictation;
        CResPhoneticsInfos phoneticsInfos;
        CResPhonetics phonetics;
        CResSentencesInfos sentencesInfos;
        CResSentences sentences;
        const std::pair<CResPlainInfos*, CResource*> offline[] = {
            {&listInfos, &list}, {&dictationInfos, &dictation}, {&phoneticsInfos, &phonetics},
            {&sentencesInfos, &sentences}};
        for (const auto& [infos, resource] : offline) {
            std::vector<OfflineProblem> problems;
            static_cast<void>(WriteOfflineCopies(destination, true, *infos, *resource, &problems));
            // A file of this package that was not read or found is a problem,
            // unless it is one told already (a copy that failed, an info file
            // not written).
            for (const OfflineProblem& p : problems) {
                // Discipline 0: the root's Content.ini, which lists this one.
                if ((p.discipline != id && p.discipline != 0) || told.Has(p.file)) continue;
                if (p.copy)
                    AppendLine(errors, "Can not write the offline copy %s (%s)", p.file.c_str(), p.reason.c_str());
                else
                    AppendLine(errors, "Can not write the offline copies of %s (%s)", p.file.c_str(), p.reason.c_str());
            }
        }
    }
    SetPosition(progress, count + kAfterDatabase);
    if (!owned->Close()) AppendLine(errors, "Can not close %s!%s", shown.c_str(), DbCause(*owned, CString()).c_str());
    owned.reset();

    // The classification, in the root's "Classes".
    CClassV6Impl& classification = GetClassificationObject();
    const CString kept = classification.GetFolder();
    const CString classes = CutAtLastBackslash(CutAtLastBackslash(package)) + "\\Classes";
    if (!DirectoryExists(classes) && !CreateDirectoryPath(classes)) {
        AppendLine(errors, "Can not create directory : %s (%s)", classes.c_str(), LastCause().c_str());
    } else {
        classification.SetFolder(classes);
        ClearFailureCause();
        SetLastError(ERROR_SUCCESS);
        if (!classification.Save()) {
            const FailureCause cause = GetFailureCause();
            const std::string why = cause.IsEmpty() ? LastCause() : cause.file.str() + ": " + cause.reason;
            AppendLine(errors, "Can not copy the set files for the classification. (%s)", why.c_str());
        }
        classification.SetFolder(kept);
    }

    const CString glossary = Folder(package, kGlossaryNumber);
    if (!DirectoryExists(glossary) && !CreateDirectoryPath(glossary))
        AppendLine(errors, "Can not create directory : %s (%s)", glossary.c_str(), LastCause().c_str());
    else if (!WritePartialGlossary(discipline, &items, levels, glossary, errors))
        AppendLine(errors, "Problem during creation of the partial glossary.");
    SetPosition(progress, count + kAfterGlossary);
    const CString grammar = Folder(package, kGrammarNumber);
    if (!DirectoryExists(grammar) && !CreateDirectoryPath(grammar))
        AppendLine(errors, "Can not create directory : %s (%s)", grammar.c_str(), LastCause().c_str());
    else if (!WritePartialGrammar(discipline, &items, levels, grammar, errors))
        AppendLine(errors, "Problem during creation of the partial grammar.");
    SetPosition(progress, count + kAfterGrammar);

    if (withLessons) {
        std::set<DWORD> lessons;
        for (const DWORD item : items) lessons.insert(GetLessonIdOfItem(item));
        // Its problems are its lines; a failure without one gets its own.
        const int lessonsBefore = errors->GetLength();
        if (!CLessonsData::GeneratePackage(static_cast<BYTE>(discipline->m_Info.m_dwParam), &discipline->m_Glossary,
                                           &discipline->m_Grammar, discipline->m_strLocalRoot,
                                           std::vector<DWORD>(lessons.begin(), lessons.end()), package, errors) &&
            errors->GetLength() == lessonsBefore)
            AppendLine(errors, "Can not write the lesson data into %s (%s)", package.c_str(), LastCause().c_str());
    }
    if (const DWORD flushed = batch.Flush(); flushed != ERROR_SUCCESS)
        AppendLine(errors, "Can not write the files of %s to disk: %s", package.c_str(),
                   DescribeSystemError(flushed).c_str());
    SetPosition(progress, count + kDone);
    return errors->GetLength() == before;
}

bool cgExportPackage(DWORD id, const CxArray<DWORD>& packageIds, const CxArray<BYTE>& qualities, const char* root,
                     CWnd* progress, CString* errors)
{
    if (!errors) return false;
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    try {
        if (!state.Find(id)) {
            AppendLine(errors, "Can not get Discipline n\xB0%d", static_cast<int>(id));
            return false;
        }
        CPackageList packages;
        if (!ReadPackages(state, id, &packages)) {
            AppendLine(errors, "Can not get packages for discipline n\xB0%d", static_cast<int>(id));
            return false;
        }
        CPackageTranslationList translations;
        if (!ReadPackageTranslations(state, id, &translations)) {
            AppendLine(errors, "Can not get package translations for discipline n\xB0%d", static_cast<int>(id));
            return false;
        }
        CPackageResourceList resources;
        if (!ReadPackageResources(state, id, &packageIds, &resources)) {
            AppendLine(errors, "Can not get package resources for discipline n\xB0%d", static_cast<int>(id));
            return false;
        }
        auto* database = new (std::nothrow) CContentDatabase;
        if (!database) {
            AppendLine(errors, "Can not allocate database pointer!");
            return false;
        }
        return GeneratePackageFolder(state, database, &packages, &translations, &resources, &packageIds, id,
                                     &qualities, root, progress, errors, 1);
    } catch (...) {
        // Memory ran out.
        return false;
    }
}

bool cgExportCustomizedPackage(CPackageList* packages, CPackageTranslationList* translations,
                               CPackageResourceList* resources, CxArray<DWORD>* packageIds, DWORD id,
                               CxArray<BYTE>* qualities, const char* root, CWnd* progress, CString* errors,
                               BYTE withLessons)
{
    if (!errors) return false;
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    try {
        if (!state.Find(id)) {
            AppendLine(errors, "Can not get Discipline n\xB0%d", static_cast<int>(id));
            return false;
        }
        auto* database = new (std::nothrow) CContentDatabase;
        if (!database) {
            AppendLine(errors, "Can not allocate database pointer!");
            return false;
        }
        return GeneratePackageFolder(state, database, packages, translations, resources, packageIds, id, qualities,
                                     root, progress, errors, withLessons);
    } catch (...) {
        return false;
    }
}
