/*
 * Loads each resource of a discipline through the content gateway, checks its content and prints
 * the media files it names. It also finds the sample folder beside the program and checks who may
 * write it. The kHostTypes table drives the listing: for each type with an info list, NumbersOf
 * yields its resource numbers, the row's make builds an empty object, cgGetResource fills it, and
 * the row's media function lists the references that are printed. One CDisciplineKey is shared by
 * every gateway call of a listing. SampleFolder gives the path that SampleFolderTrustProblem then
 * judges.
 */
#include "DemoResources.h"

#include <gio/gio.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "CDisciplineKey.h"
#include "CMediaRef.h"
#include "CResComposition.h"
#include "CResCulturalCard.h"
#include "CResDictation.h"
#include "CResFillInTheBlanks.h"
#include "CResGrammarExercise.h"
#include "CResGrammaticalNature.h"
#include "CResMedia1005.h"
#include "CResMedia1005Infos.h"
#include "CResMedia1006.h"
#include "CResMedia1006Infos.h"
#include "CResMedia2000.h"
#include "CResMedia2000Infos.h"
#include "CResMediaList.h"
#include "CResMysteriousPhrase.h"
#include "CResPatchWork.h"
#include "CResPhonetics.h"
#include "CResPicturePositions.h"
#include "CResPictureWordAssociation.h"
#include "CResPictures.h"
#include "CResPlainInfos.h"
#include "CResRiddle.h"
#include "CResRiddleInfos.h"
#include "CResRightWord.h"
#include "CResSentences.h"
#include "CResTextToText.h"
#include "CResType18.h"
#include "CResVideoPicture.h"
#include "CResVideoPictureInfos.h"
#include "CResVideoQuestions.h"
#include "CResWordAssociation.h"
#include "CResWordBox.h"
#include "CResWordOrder.h"
#include "CResourceInfos.h"
#include "Coursebase.h"
#include "FailureCause.h"
#include "PathMap.h"
#include "ResourceId.h"
#include "SystemFolders.h"
#include "TerminalText.h"

namespace {

// The media references a resource holds, each with what it belongs to.
using MediaRefs = std::vector<std::pair<std::string, const CMediaRef*>>;

// For types that name no media: only the check line is printed for them.
void NoMedia(const CResource&, MediaRefs&) {}

void Media1005(const CResource& resource, MediaRefs& refs)
{
    // The downcast holds because kHostTypes pairs this function with Make<CResMedia1005>; every
    // media function below relies on the same pairing of its row.
    refs.emplace_back("media", &static_cast<const CResMedia1005&>(resource).m_Media);
}

void DictationMedia(const CResource& resource, MediaRefs& refs)
{
    const CDictationSentenceList& sentences = static_cast<const CResDictation&>(resource).m_Sentences;
    // Names count from 1, so the third sentence is listed as "sentence 3".
    for (DWORD i = 0; i < sentences.GetCount(); ++i)
        refs.emplace_back("sentence " + std::to_string(i + 1), &sentences.GetAt(i)->m_Media);
}

// In the order the list resolves them: the item's references, its media
// item, then each part's own media item and media items.
void MediaListMedia(const CResource& resource, MediaRefs& refs)
{
    const CResMediaListItemList& items = static_cast<const CResMediaList&>(resource).m_Items;
    for (DWORD i = 0; i < items.GetCount(); ++i) {
        const CResMediaListItem& item = *items.GetAt(i);
        const std::string name = "item " + std::to_string(i + 1);
        for (DWORD r = 0; r < item.m_MediaRefs.GetCount(); ++r)
            refs.emplace_back(name + " reference " + std::to_string(r + 1), item.m_MediaRefs.GetAt(r));
        refs.emplace_back(name + " media item", &item.m_MediaItem.m_Media);
        // Both part lists share one loop through this table; the labels carry their spaces, giving
        // names such as "item 2 first part 1 own media item".
        const std::pair<const char*, const CResMediaListPartList*> lists[] = {{" first part ", &item.m_FirstParts},
                                                                              {" second part ", &item.m_SecondParts}};
        for (const auto& [label, parts] : lists)
            for (DWORD p = 0; p < parts->GetCount(); ++p) {
                const CResMediaListPart& part = *parts->GetAt(p);
                const std::string partName = name + label + std::to_string(p + 1);
                refs.emplace_back(partName + " own media item", &part.m_MediaItem.m_Media);
                for (DWORD m = 0; m < part.m_MediaItems.GetCount(); ++m)
                    refs.emplace_back(partName + " media item " + std::to_string(m + 1),
                                      &part.m_MediaItems.GetAt(m)->m_Media);
            }
    }
}

// The media items of a list, each by its own and its referenced file.
void MediaItems(const CPartMediaList& items, const std::string& name, MediaRefs& refs)
{
    // name is a prefix that the 1-based index completes: "sentence " with the second item gives
    // "sentence 2".
    for (DWORD i = 0; i < items.GetCount(); ++i)
        refs.emplace_back(name + std::to_string(i + 1), &items.GetAt(i)->m_Media);
}

void VideoPictureMedia(const CResource& resource, MediaRefs& refs)
{
    const auto& video = static_cast<const CResVideoPicture&>(resource);
    refs.emplace_back("video", &video.m_Video);
    refs.emplace_back("picture", &video.m_Picture);
}

void PictureWordMedia(const CResource& resource, MediaRefs& refs)
{
    refs.emplace_back("picture", &static_cast<const CResPictureWordAssociation&>(resource).m_Media);
}

void PhoneticsMedia(const CResource& resource, MediaRefs& refs)
{
    const CPhoneticsWordList& words = static_cast<const CResPhonetics&>(resource).m_Words;
    // Each word's media items get the prefix of that word, e.g. "word 1 media item 3".
    for (DWORD w = 0; w < words.GetCount(); ++w)
        MediaItems(words.GetAt(w)->m_Media, "word " + std::to_string(w + 1) + " media item ", refs);
}

void CompositionMedia(const CResource& resource, MediaRefs& refs)
{
    const CMediaRefList& media = static_cast<const CResComposition&>(resource).m_Media;
    // This list holds pointers, which are stored as they are; the other functions take the address
    // of a member.
    for (DWORD i = 0; i < media.GetCount(); ++i) refs.emplace_back("media " + std::to_string(i + 1), media.GetAt(i));
}

void PatchWorkMedia(const CResource& resource, MediaRefs& refs)
{
    const CPatchWorkPieceList& tiles = static_cast<const CResPatchWork&>(resource).m_Pieces;
    for (DWORD i = 0; i < tiles.GetCount(); ++i)
        refs.emplace_back("tile " + std::to_string(i + 1), &tiles.GetAt(i)->m_Media);
}

// Clues without media name no file and are not listed.
void RiddleMedia(const CResource& resource, MediaRefs& refs)
{
    // Every clue is added here; a clue naming no file is dropped by the NamesFile test in
    // PrintDisciplineResources.
    const CRiddleClueList& clues = static_cast<const CResRiddle&>(resource).m_Clues;
    for (DWORD i = 0; i < clues.GetCount(); ++i)
        refs.emplace_back("clue " + std::to_string(i + 1), &clues.GetAt(i)->m_Media);
}

void SentencesMedia(const CResource& resource, MediaRefs& refs)
{
    MediaItems(static_cast<const CResSentences&>(resource).m_Sentences, "sentence ", refs);
}

void PicturesMedia(const CResource& resource, MediaRefs& refs)
{
    refs.emplace_back("picture", &static_cast<const CResPictures&>(resource).m_Picture);
}

void Media1006(const CResource& resource, MediaRefs& refs)
{
    refs.emplace_back("picture", &static_cast<const CResMedia1006&>(resource).m_Picture);
}

void Media2000(const CResource& resource, MediaRefs& refs)
{
    refs.emplace_back("media", &static_cast<const CResMedia2000&>(resource).m_Media);
}

// The host's own resource classes: type id, a new object of the type, the
// media references it holds, and whether the host asks the gateway for
// their paths (cgGetMediaPath) because the type resolves none itself.
struct HostType {
    // Matched against the discipline's info lists with infos->Find.
    DWORD id;
    // Returns an empty object that cgGetResource then fills.
    std::unique_ptr<CResource> (*make)();
    // Adds pointers into the resource passed, so they are valid only while that object lives.
    void (*media)(const CResource&, MediaRefs&);
    // Only the Media2000 row sets this.
    bool gatewayPaths = false;
};

// Gives each type a plain function pointer for its table row.
template <typename R>
std::unique_ptr<CResource> Make()
{
    return std::make_unique<R>();
}

// In the loading order of the discipline's info lists.
const HostType kHostTypes[] = {
    {CResWordAssociation::TYPE_ID, Make<CResWordAssociation>, NoMedia},
    {CResWordOrder::TYPE_ID, Make<CResWordOrder>, NoMedia},
    {CResFillInTheBlanks::TYPE_ID, Make<CResFillInTheBlanks>, NoMedia},
    {CResMysteriousPhrase::TYPE_ID, Make<CResMysteriousPhrase>, NoMedia},
    {CResDictation::TYPE_ID, Make<CResDictation>, DictationMedia},
    {CResRightWord::TYPE_ID, Make<CResRightWord>, NoMedia},
    {CResVideoQuestions::TYPE_ID, Make<CResVideoQuestions>, NoMedia},
    {CResPictureWordAssociation::TYPE_ID, Make<CResPictureWordAssociation>, PictureWordMedia},
    {CResPhonetics::TYPE_ID, Make<CResPhonetics>, PhoneticsMedia},
    {CResGrammarExercise::TYPE_ID, Make<CResGrammarExercise>, NoMedia},
    {CResWordBox::TYPE_ID, Make<CResWordBox>, NoMedia},
    {CResComposition::TYPE_ID, Make<CResComposition>, CompositionMedia},
    {CResTextToText::TYPE_ID, Make<CResTextToText>, NoMedia},
    {CResGrammaticalNature::TYPE_ID, Make<CResGrammaticalNature>, NoMedia},
    {CResCulturalCard::TYPE_ID, Make<CResCulturalCard>, NoMedia},
    {CResType18::TYPE_ID, Make<CResType18>, NoMedia},
    {CResPicturePositions::TYPE_ID, Make<CResPicturePositions>, NoMedia},
    {CResPatchWork::TYPE_ID, Make<CResPatchWork>, PatchWorkMedia},
    {CResRiddle::TYPE_ID, Make<CResRiddle>, RiddleMedia},
    {CResSentences::TYPE_ID, Make<CResSentences>, SentencesMedia},
    {CResMediaList::TYPE_ID, Make<CResMediaList>, MediaListMedia},
    {CResPictures::TYPE_ID, Make<CResPictures>, PicturesMedia},
    {CResMedia1006::TYPE_ID, Make<CResMedia1006>, Media1006},
    {CResVideoPicture::TYPE_ID, Make<CResVideoPicture>, VideoPictureMedia},
    {CResMedia2000::TYPE_ID, Make<CResMedia2000>, Media2000, true},
    {CResMedia1005::TYPE_ID, Make<CResMedia1005>, Media1005},
};

template <typename R>
void AppendKeys(const CKeyedObArray<DWORD, R>& list, std::vector<DWORD>& numbers)
{
    // Keys are appended in the list's stored order.
    for (DWORD i = 0; i < list.GetCount(); ++i) numbers.push_back(list.GetKeyAt(i));
}

void AppendNumbers(const CxArray<DWORD>& ids, std::vector<DWORD>& numbers)
{
    // The whole array is appended in order; duplicates are kept.
    numbers.insert(numbers.end(), ids.GetData(), ids.GetData() + ids.GetSize());
}

// The resource numbers of a type's info list in its order: its groups'
// numbers (the riddles' under both group keys), the keys of a list per
// number, or the pictures with positions' numbers.
std::vector<DWORD> NumbersOf(const CResInfoList& list)
{
    std::vector<DWORD> numbers;
    // The first class that matches wins; a list of any other class yields no numbers, and its type
    // then prints nothing.
    if (const auto* plain = dynamic_cast<const CResPlainInfos*>(&list)) {
        CxArray<DWORD> ids;
        // The call's result is ignored: the numbers are whatever ids holds afterwards.
        static_cast<void>(plain->GetIds(0, &ids));
        AppendNumbers(ids, numbers);
    } else if (const auto* riddles = dynamic_cast<const CResRiddleInfos*>(&list)) {
        // Riddle infos are nested: each inner entry is an array of numbers, flattened in order.
        for (DWORD i = 0; i < riddles->m_Infos.GetCount(); ++i) {
            const auto& inner = *riddles->m_Infos.GetAt(i);
            for (DWORD j = 0; j < inner.GetCount(); ++j) AppendNumbers(*inner.GetAt(j), numbers);
        }
    } else if (const auto* media = dynamic_cast<const CResMedia1005Infos*>(&list)) {
        AppendKeys(media->m_Infos, numbers);
    } else if (const auto* videos = dynamic_cast<const CResVideoPictureInfos*>(&list)) {
        AppendKeys(videos->m_Infos, numbers);
    } else if (const auto* entries = dynamic_cast<const CResMedia2000Infos*>(&list)) {
        AppendKeys(entries->m_Infos, numbers);
    } else if (const auto* pictures = dynamic_cast<const CResMedia1006Infos*>(&list)) {
        AppendNumbers(pictures->m_Infos, numbers);
    }
    return numbers;
}

// The report or path for the terminal, the course root written "<course>\".
std::string Printable(const CString& text, const CString& courseRoot)
{
    CString replaced = text;
    // Every occurrence is replaced, e.g. root "C:\course\" and "C:\course\D001\a.wav" give
    // "<course>\D001\a.wav".
    replaced.Replace(courseRoot, "<course>\\");
    return ToTerminal(replaced);
}

}  // namespace

std::string PrintDisciplineResources(DWORD disciplineId, const CString& courseRoot)
{
    // Media paths for the UNC root, quality 1 tried first.
    CDisciplineKey key;
    key.m_dwDisciplineId = disciplineId;
    key.m_byPreferredQuality = 1;
    key.m_dwRootKind = CDisciplineKey::ROOT_UNC;
    // Cleared so that a cause recorded earlier is not taken for this listing's.
    ClearFailureCause();
    const CResourceInfos* infos = cgGetResourceInfos(&key);
    // A null result ends the listing before anything is printed.
    if (!infos) return "the discipline has no resource-info lists";
    // The discipline's folder, where the check looks in every quality.
    const CString folder = cgGetPathInfos(&key);
    CxArray<BYTE> qualities;
    for (BYTE q = 1; q <= 3; ++q) qualities.Add(q);

    std::printf("resources (UNC root, quality 1 first; checked in Q1 to Q3):\n");
    // The output follows the table's order; a type whose info list the discipline lacks is
    // skipped.
    for (const HostType& type : kHostTypes) {
        const CResInfoList* list = infos->Find(type.id);
        if (!list) continue;
        for (DWORD number : NumbersOf(*list)) {
            // The printed id is this combined value; GetResourceNumber below takes the number back
            // out of a media id.
            const DWORD id = MakeResourceId(0, number);
            // A fresh object for each resource, so nothing carries over from the previous one.
            std::unique_ptr<CResource> resource = type.make();
            // The first load failure ends the whole listing with this message; the lines already
            // printed stay.
            if (!cgGetResource(&key, id, resource.get(), true))
                return "resource " + std::to_string(id) + " of type " + std::to_string(type.id) + " does not load";
            CString report;
            const bool passed = resource->CheckContent(folder, qualities, &report, id);
            std::printf("type %u, resource %u: check %s\n", static_cast<unsigned>(type.id), static_cast<unsigned>(id),
                        passed ? "passed" : "failed:");
            // The report's lines follow the "failed:" line, with the course root shortened.
            if (!passed) std::printf("%s", Printable(report, courseRoot).c_str());
            MediaRefs refs;
            // refs points into resource and is used before resource is destroyed at the end of
            // this iteration.
            type.media(*resource, refs);
            for (const auto& [name, media] : refs) {
                if (!media->NamesFile()) continue;
                CString path = media->m_strPath;
                // A failed gateway lookup empties the path, so the reference is printed as not
                // found; other types print m_strPath as loaded.
                if (type.gatewayPaths && !cgGetMediaPath(&key, *media, &path)) path.Empty();
                if (path.IsEmpty())
                    std::printf("  %s: kind %d of type %d, file %u not found\n", name.c_str(), int(media->m_byKind),
                                int(media->m_wType), static_cast<unsigned>(GetResourceNumber(media->m_dwMediaId)));
                else std::printf("  %s: %s\n", name.c_str(), Printable(path, courseRoot).c_str());
            }
        }
    }
    // The empty string means every listed resource loaded.
    return {};
}

std::string SampleFolder()
{
    // The program's own file; an empty result makes the folder unknown.
    const CString program = GetModuleFilePath(nullptr);
    if (program.IsEmpty()) return {};
    // An empty mapped path also gives "".
    const std::string file = MapPath(program.c_str());
    if (file.empty()) return {};
    // The relative part is normalized against the program's folder; trailing slashes are cut
    // afterwards, keeping a lone "/".
    std::string folder =
        (std::filesystem::path(file).parent_path() / COURSEHOST_SAMPLE_FROM_PROGRAM).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

namespace {

// Why path is not this user's alone ("" when it is): any user may write it,
// or another user owns it. Links are judged by themselves, not followed.
std::string NotOwnAlone(const std::string& path, guint32 self)
{
    // The GFile is released right after the query; only info and error are kept.
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    // NOFOLLOW makes a symlink report its own owner and mode, not its target's.
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_UNIX_UID "," G_FILE_ATTRIBUTE_UNIX_MODE,
                                        G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &error);
    g_object_unref(file);
    std::string why;
    if (!info) {
        why = "cannot read " + path + ": " + (error ? error->message : "no status");
    } else {
        const guint32 owner = g_file_info_get_attribute_uint32(info, G_FILE_ATTRIBUTE_UNIX_UID);
        const guint32 mode = g_file_info_get_attribute_uint32(info, G_FILE_ATTRIBUTE_UNIX_MODE);
        // 0170000 masks the file type and 0120000 is a symbolic link; links skip the others-write
        // test (bit 0002) but still get the owner test.
        const bool link = (mode & 0170000) == 0120000;
        if (!link && (mode & 0002) != 0)
            why = path + " may be written by every user";
        else if (owner != self && owner != 0)
            why = path + " belongs to another user (uid " + std::to_string(owner) + ")";
        g_object_unref(info);
    }
    // The error is freed whether the query failed or not.
    if (error) g_error_free(error);
    return why;
}

}  // namespace

std::string SampleFolderTrustProblem(const std::string& folder)
{
    // The credentials of this process, used only to learn its user id.
    GCredentials* credentials = g_credentials_new();
    GError* error = nullptr;
    auto user = g_credentials_get_unix_user(credentials, &error);
    g_object_unref(credentials);
    // -1 is the failure value, reported with the error's text when there is one.
    if (user == static_cast<decltype(user)>(-1)) {
        std::string why = "the sample folder " + folder + " is not used: this user is not known";
        if (error) why += std::string(" (") + error->message + ")";
        if (error) g_error_free(error);
        return why;
    }
    const auto self = static_cast<guint32>(user);
    // The folder itself is judged first, then each entry below it.
    std::string why = NotOwnAlone(folder, self);
    std::error_code ec;
    // Stops at the first problem or iteration error; by default the iterator does not descend into
    // symlinked folders.
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; why.empty() && !ec && it != end;
         it.increment(ec))
        why = NotOwnAlone(it->path().string(), self);
    // An iteration error with no other problem makes the folder unusable as unreadable.
    if (why.empty() && ec) why = "cannot read " + folder + ": " + ec.message();
    // Any reason gets the same prefix naming the folder; empty means the folder may be used.
    return why.empty() ? std::string() : "the sample folder " + folder + " is not used: " + why;
}
