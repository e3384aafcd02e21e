// The partial glossary and grammar of an exported package.
#include "PartialContent.h"

#include <cassert>
#include <limits>
#include <vector>

#include "CDiscipline.h"
#include "CNotifier.h"
#include "CResInfoWriter.h"
#include "CResMedia2000.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileCopyBatch.h"
#include "FileSystem.h"
#include "ResourceId.h"

namespace {

constexpr DWORD kFirstLessonItem = 4096;  // items from here on carry a lesson code
constexpr DWORD kCommonLinksFirst = 1000;  // glossary links kept whatever the lessons
constexpr DWORD kCommonLinksLast = 10000;
constexpr DWORD kLessonGrammarType = 2000;
constexpr DWORD kGrammarNumber = 1002;  // the key of a lesson's grammar points

// The wait cursor from construction to destruction, also when an exception passes.
class WaitCursor {
public:
    WaitCursor() { GetNotifier().BeginWaitCursor(); }
    ~WaitCursor() { GetNotifier().EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

std::set<DWORD> LessonIdsOf(const std::set<DWORD>& items)
{
    std::set<DWORD> lessons;
    for (const DWORD item : items) lessons.insert(GetLessonIdOfItem(item));
    return lessons;
}

// " (cause)" of the last failed call: the failure cause when it names file,
// else the last error in words.
CString Cause(const CString& file)
{
    const FailureCause cause = GetFailureCause();
    const std::string why = !cause.IsEmpty() && cause.file == file ? cause.reason : DescribeSystemError(GetLastError());
    return CString(" (") + why.c_str() + ")";
}

// " (file: cause)" of a save into folder that failed, from its failure
// cause; " in folder (cause)" with the last error's words when it has none.
CString SaveCause(const CString& folder)
{
    const FailureCause cause = GetFailureCause();
    if (cause.IsEmpty()) return " in " + folder + " (" + DescribeSystemError(GetLastError()).c_str() + ")";
    return " (" + cause.file + ": " + cause.reason.c_str() + ")";
}

// Copies source to target, making target's folder first; problems go to
// errors as the glossary words them, with their cause. False when something
// failed.
bool CopyMediaFile(FileCopyBatch& batch, const CString& source, const CString& target, CString* errors)
{
    const CString folder = GetFileDir(target);
    const CString bare = folder.Left(folder.GetLength() - 1);
    if (!DirectoryExists(bare) && !CreateDirectoryPath(bare)) {
        *errors += "Can not create directory : " + bare + Cause(bare) + "\n";
        return false;
    }
    ClearFailureCause();
    if (!batch.Copy(source, target, FALSE)) {
        *errors += "Can not copy file: " + source + Cause(source) + "\n";
        return false;
    }
    return true;
}

// The copies of batch flushed to disk; a failure is told as one of folder.
bool FlushCopies(FileCopyBatch& batch, const char* failure, const CString& folder, CString* errors)
{
    const DWORD flushed = batch.Flush();
    if (flushed == ERROR_SUCCESS) return true;
    *errors += failure + folder + " (" + DescribeSystemError(flushed).c_str() + ")\n";
    return false;
}

bool CopySwfFiles(FileCopyBatch& batch, const CString& source, const CString& destination, CString* errors)
{
    if (!DirectoryExists(destination) && !CreateDirectoryPath(destination)) {
        *errors += "Can not create directory : " + destination + Cause(destination) + "\n";
        return false;
    }
    bool result = true;
    std::vector<FileInfo> found;
    // A missing folder, or one without a match, lists nothing; one that
    // cannot be read is a problem.
    if (!FindFiles(AddBackslash(source) + "*.swf", found)) {
        if (!CResInfoWriter::ListedNothing()) {
            *errors += "Cannot read the folder " + AddBackslash(source) + " (" +
                       DescribeSystemError(GetLastError()).c_str() + ")\n";
            return false;
        }
        found.clear();
    }
    for (const FileInfo& file : found) {
        if (file.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // ".", "..", folders
        const CString from = AddBackslash(source) + file.name;
        ClearFailureCause();
        if (!batch.Copy(from, AddBackslash(destination) + file.name, FALSE)) {
            *errors += "Cannot copy file: " + from + Cause(from) + "\n";
            result = false;
        }
    }
    return result;
}

// The ids of the grammar points that the type-2000 resource of a lesson item
// lists under key 1002; false when the resource is missing or unreadable.
bool ReadLessonPoints(const CDiscipline& discipline, DWORD item, CxArray<DWORD>& points)
{
    const DWORD code = (item >> 11) & 0x1FF;
    const DWORD id = code * 10 + (item & 0x7FF);
    CResMedia2000 resource;
    if (!SerializeFile(GetResourceFilePath(discipline.m_strLocalRoot, kLessonGrammarType, id), false, resource))
        return false;
    return resource.GetNumberList(kGrammarNumber, &points);
}

// Copies the record of key from source into target when source holds it.
template <class Record>
bool CopyRecord(const std::set<Record>& source, std::set<Record>& target, const Record& key)
{
    const auto found = source.find(key);
    if (found == source.end()) return false;
    target.insert(*found);
    return true;
}

// Copies the records from first on while belongs answers true.
template <class Record, class Belongs>
void CopyRange(const std::set<Record>& source, std::set<Record>& target, const Record& first, Belongs belongs)
{
    for (auto it = source.lower_bound(first); it != source.end() && belongs(*it); ++it) target.insert(*it);
}

}  // namespace

DWORD GetLessonIdOfItem(DWORD item)
{
    if (item < kFirstLessonItem) return item;
    const DWORD code = (item >> 11) & 0x1FF;
    return code / 100 * 10000 + code % 100;
}

bool WritePartialGlossary(CDiscipline* discipline, const std::set<DWORD>* items, const CxArray<BYTE>& qualities,
                          const char* destination, CString* errors)
{
    assert(discipline && items && errors);
    WaitCursor wait;
    CGloV6Impl& source = discipline->m_Glossary;
    CGloV6Impl partial;
    partial.SetFolder(destination);
    const std::set<DWORD> lessons = LessonIdsOf(*items);

    // The links kept and the entries, writings and sounds they name.
    for (const CGloLink& link : source.m_Links) {
        const DWORD from = link.m_dwFromId;
        if ((from < kCommonLinksFirst || from > kCommonLinksLast) && !lessons.count(from)) continue;
        partial.m_Links.insert(link);
        CGloFN fn;
        if (link.m_bFNFlag == 1 && source.GetFN(link.m_wFNId, fn)) partial.m_FNs.insert(fn);
        CGloWriting writing;
        if (source.GetWriting(link.m_wWritingId, writing)) partial.m_Writings.insert(writing);
        CGloSound sound;
        if (source.GetSound(link.m_wSoundId, sound)) partial.m_Sounds.insert(sound);
    }

    // What each entry kept names.
    std::vector<BYTE> languages;
    static_cast<void>(source.GetTranslationLanguages(languages));
    for (const CGloFN& fn : partial.m_FNs) {
        CGloWriting writing;
        if (source.GetWriting(fn.m_wWritingId, writing)) partial.m_Writings.insert(writing);
        CGloSound sound;
        if (source.GetSound(fn.m_wSoundId, sound)) partial.m_Sounds.insert(sound);
        CGloComment first(fn.m_wId);
        first.m_nKind = std::numeric_limits<LONG>::min();
        CopyRange(source.m_Comments, partial.m_Comments, first,
                  [&](const CGloComment& comment) { return comment.m_wFNId == fn.m_wId; });
        for (const BYTE language : languages)
            CopyRecord(source.m_FNTranslations, partial.m_FNTranslations, CGloFNTranslation(language, fn.m_wId));
    }
    partial.m_Clouds = source.m_Clouds;
    for (const CGloSound& sound : partial.m_Sounds) {
        CGloReco reco;
        if (source.GetReco(sound.m_wId, reco)) partial.m_Recos.insert(reco);
    }

    // The sounds' media of each quality.
    bool result = true;
    FileCopyBatch batch;
    const CString sourceFolder = source.GetFolder();
    const CString targetFolder = partial.GetFolder();
    for (const CGloSound& sound : partial.m_Sounds) {
        for (DWORD i = 0; i < qualities.GetSize(); ++i) {
            CString from, to;
            const int q = qualities.GetAt(i), folder = sound.m_wId / 100, file = sound.m_wId % 100;
            from.Format("%sQ%d\\%03d\\%02d.swf", sourceFolder.c_str(), q, folder, file);
            to.Format("%sQ%d\\%03d\\%02d.swf", targetFolder.c_str(), q, folder, file);
            if (!FileExists(from)) {
                *errors += from + " is missing.\n";
                continue;
            }
            if (!CopyMediaFile(batch, from, to, errors)) result = false;
        }
    }
    if (!FlushCopies(batch, "Can not copy file: ", sourceFolder, errors)) result = false;

    // The index marks the sounds whose media are now in every quality.
    static_cast<void>(partial.BuildSortedLists());  // false only while a rebuild runs: never in a new object
    CxByteArray saved;
    saved.Copy(qualities);
    ClearFailureCause();
    if (!partial.Save(true, &saved)) {
        *errors += "Cannot save the files of the partial glossary" + SaveCause(partial.GetFolder()) + "\n";
        return false;
    }
    return result;
}

bool WritePartialGrammar(CDiscipline* discipline, const std::set<DWORD>* items, const CxArray<BYTE>& qualities,
                         const char* destination, CString* errors)
{
    assert(discipline && items && errors);
    WaitCursor wait;
    CGramV6Impl& source = discipline->m_Grammar;
    CGramV6Impl partial;
    partial.SetFolder(destination);
    std::set<WORD> points;
    std::set<DWORD> lessons;
    const auto takePoint = [&](WORD point) {
        if (CopyRecord(source.m_Points, partial.m_Points, CGramPoint(point))) points.insert(point);
    };

    // The points that the lessons' type-2000 resources name.
    for (const DWORD item : *items) {
        CxArray<DWORD> named;
        if (item >= kFirstLessonItem && ReadLessonPoints(*discipline, item, named))
            for (DWORD i = 0; i < named.GetSize(); ++i) takePoint(static_cast<WORD>(named.GetAt(i)));
        lessons.insert(GetLessonIdOfItem(item));
    }
    // The points that the lessons' links reach.
    for (const DWORD lesson : lessons) {
        for (auto it = source.m_Links.lower_bound(CGramLink(lesson, 0, 0));
             it != source.m_Links.end() && it->m_dwSourceId == lesson; ++it) {
            partial.m_Links.insert(*it);
            takePoint(static_cast<WORD>(it->m_dwTarget / 100000));
        }
    }

    // Each point's subpoints, titles, pictures and bubbles.
    std::set<BYTE> titleLanguages;
    for (const CGramTitle& title : source.m_Titles) titleLanguages.insert(title.m_bLanguage);
    std::set<DWORD> subpoints;
    for (const WORD point : points) {
        for (auto it = source.m_Subpoints.lower_bound(CGramSubpoint(DWORD(point) * 1000));
             it != source.m_Subpoints.end() && it->m_dwId / 1000 == point; ++it) {
            partial.m_Subpoints.insert(*it);
            subpoints.insert(it->m_dwId);
        }
        CopyRange(source.m_Titles, partial.m_Titles, CGramTitle(point, 0),
                  [&](const CGramTitle& title) { return title.m_wPointId == point; });
        CopyRange(source.m_Pictures, partial.m_Pictures, CGramPicture(point, 0),
                  [&](const CGramPicture& picture) { return picture.m_wPointId == point; });
        for (const BYTE language : titleLanguages)
            CopyRange(source.m_Bubbles, partial.m_Bubbles, CGramBubble(language, point, 0, 0),
                      [&](const CGramBubble& bubble) {
                          return bubble.m_bLanguage == language && bubble.m_wPointId == point;
                      });
    }
    // Each subpoint's parts, titles and keywords.
    for (const DWORD subpoint : subpoints) {
        CopyRange(source.m_Parts, partial.m_Parts, CGramPart(subpoint, 0, 0),
                  [&](const CGramPart& part) { return part.m_dwSubpointId == subpoint; });
        CopyRange(source.m_SubpointTitles, partial.m_SubpointTitles, CGramSubpointTitle(subpoint, 0),
                  [&](const CGramSubpointTitle& title) { return title.m_dwSubpointId == subpoint; });
        // Keyword ids are subpoint x 100 + n; no DWORD id reaches a larger subpoint.
        if (subpoint <= 0xFFFFFFFFu / 100)
            CopyRange(source.m_Keywords, partial.m_Keywords, CGramKeyword(subpoint * 100),
                      [&](const CGramKeyword& keyword) { return keyword.m_dwId / 100 == subpoint; });
    }

    ClearFailureCause();
    if (!partial.Save()) {
        *errors += "Cannot save the files of the partial grammar" + SaveCause(partial.GetFolder()) + "\n";
        return false;
    }

    // Each point's media folder of each quality, then its page file.
    bool result = true;
    FileCopyBatch batch;
    const CString sourceFolder = source.GetFolder();
    const CString targetFolder = partial.GetFolder();
    for (DWORD i = 0; i < qualities.GetSize(); ++i) {
        for (const WORD point : points) {
            CString from, to;
            from.Format("%sQ%d\\%03d", sourceFolder.c_str(), int(qualities.GetAt(i)), int(point));
            to.Format("%sQ%d\\%03d", targetFolder.c_str(), int(qualities.GetAt(i)), int(point));
            if (!CopySwfFiles(batch, from, to, errors)) {
                *errors += "Cannot copy media file: " + from + "\n";
                result = false;
            }
        }
    }
    for (const WORD point : points) {
        CString from, to;
        from.Format("%sr%07d.ars", sourceFolder.c_str(), int(point));
        to.Format("%sr%07d.ars", targetFolder.c_str(), int(point));
        ClearFailureCause();
        if (!batch.Copy(from, to, FALSE)) {
            *errors += "Cannot copy ars file: " + from + Cause(from) + "\n";
            result = false;
        }
    }
    if (!FlushCopies(batch, "Cannot copy media file: ", sourceFolder, errors)) result = false;
    return result;
}

bool CopySwfFolder(CString source, CString destination, CString* errors)
{
    assert(errors);
    FileCopyBatch batch;
    bool result = CopySwfFiles(batch, source, destination, errors);
    if (!FlushCopies(batch, "Cannot copy file: ", source, errors)) result = false;
    return result;
}
