#include "DemoResources.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "CDisciplineKey.h"
#include "CMediaRef.h"
#include "CResDictation.h"
#include "CResFillInTheBlanks.h"
#include "CResGrammarExercise.h"
#include "CResGrammaticalNature.h"
#include "CResMedia1005.h"
#include "CResMedia1005Infos.h"
#include "CResMediaList.h"
#include "CResMysteriousPhrase.h"
#include "CResPlainInfos.h"
#include "CResRightWord.h"
#include "CResTextToText.h"
#include "CResType18.h"
#include "CResWordAssociation.h"
#include "CResWordBox.h"
#include "CResWordOrder.h"
#include "CResourceInfos.h"
#include "Coursebase.h"
#include "ResourceId.h"
#include "TerminalText.h"

namespace {

// The media references a resource holds, each with what it belongs to.
using MediaRefs = std::vector<std::pair<std::string, const CMediaRef*>>;

void NoMedia(const CResource&, MediaRefs&) {}

void Media1005(const CResource& resource, MediaRefs& refs)
{
    refs.emplace_back("media", &static_cast<const CResMedia1005&>(resource).m_Media);
}

void DictationMedia(const CResource& resource, MediaRefs& refs)
{
    const CDictationSentenceList& sentences = static_cast<const CResDictation&>(resource).m_Sentences;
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

// The host's own resource classes: type id, a new object of the type, the
// media references it holds.
struct HostType {
    DWORD id;
    std::unique_ptr<CResource> (*make)();
    void (*media)(const CResource&, MediaRefs&);
};

template <typename R>
std::unique_ptr<CResource> Make()
{
    return std::make_unique<R>();
}

const HostType kHostTypes[] = {
    {CResWordAssociation::TYPE_ID, Make<CResWordAssociation>, NoMedia},
    {CResWordOrder::TYPE_ID, Make<CResWordOrder>, NoMedia},
    {CResFillInTheBlanks::TYPE_ID, Make<CResFillInTheBlanks>, NoMedia},
    {CResMysteriousPhrase::TYPE_ID, Make<CResMysteriousPhrase>, NoMedia},
    {CResDictation::TYPE_ID, Make<CResDictation>, DictationMedia},
    {CResRightWord::TYPE_ID, Make<CResRightWord>, NoMedia},
    {CResGrammarExercise::TYPE_ID, Make<CResGrammarExercise>, NoMedia},
    {CResWordBox::TYPE_ID, Make<CResWordBox>, NoMedia},
    {CResTextToText::TYPE_ID, Make<CResTextToText>, NoMedia},
    {CResGrammaticalNature::TYPE_ID, Make<CResGrammaticalNature>, NoMedia},
    {CResType18::TYPE_ID, Make<CResType18>, NoMedia},
    {CResMediaList::TYPE_ID, Make<CResMediaList>, MediaListMedia},
    {CResMedia1005::TYPE_ID, Make<CResMedia1005>, Media1005},
};

// The resource numbers of a type's info list: its groups' numbers, or the
// keys of the media items' list.
std::vector<DWORD> NumbersOf(const CResInfoList& list)
{
    std::vector<DWORD> numbers;
    if (const auto* plain = dynamic_cast<const CResPlainInfos*>(&list)) {
        CxArray<DWORD> ids;
        static_cast<void>(plain->GetIds(0, &ids));
        numbers.assign(ids.GetData(), ids.GetData() + ids.GetSize());
    } else if (const auto* media = dynamic_cast<const CResMedia1005Infos*>(&list)) {
        for (DWORD i = 0; i < media->m_Infos.GetCount(); ++i) numbers.push_back(media->m_Infos.GetKeyAt(i));
    }
    return numbers;
}

// The report or path for the terminal, the course root written "<course>\".
std::string Printable(const CString& text, const CString& courseRoot)
{
    CString replaced = text;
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
    const CResourceInfos* infos = cgGetResourceInfos(&key);
    if (!infos) return "the discipline has no resource-info lists";
    // The discipline's folder, where the check looks in every quality.
    const CString folder = cgGetPathInfos(&key);
    CxArray<BYTE> qualities;
    for (BYTE q = 1; q <= 3; ++q) qualities.Add(q);

    std::printf("resources (UNC root, quality 1 first; checked in Q1 to Q3):\n");
    for (const HostType& type : kHostTypes) {
        const CResInfoList* list = infos->Find(type.id);
        if (!list) continue;
        for (DWORD number : NumbersOf(*list)) {
            const DWORD id = MakeResourceId(0, number);
            std::unique_ptr<CResource> resource = type.make();
            if (!cgGetResource(&key, id, resource.get(), true))
                return "resource " + std::to_string(id) + " of type " + std::to_string(type.id) + " does not load";
            CString report;
            const bool passed = resource->CheckContent(folder, qualities, &report, id);
            std::printf("type %u, resource %u: check %s\n", static_cast<unsigned>(type.id), static_cast<unsigned>(id),
                        passed ? "passed" : "failed:");
            if (!passed) std::printf("%s", Printable(report, courseRoot).c_str());
            MediaRefs refs;
            type.media(*resource, refs);
            for (const auto& [name, media] : refs) {
                if (!media->NamesFile()) continue;
                if (media->m_strPath.IsEmpty())
                    std::printf("  %s: kind %d of type %d, file %u not found\n", name.c_str(), int(media->m_byKind),
                                int(media->m_wType), static_cast<unsigned>(GetResourceNumber(media->m_dwMediaId)));
                else std::printf("  %s: %s\n", name.c_str(), Printable(media->m_strPath, courseRoot).c_str());
            }
        }
    }
    return {};
}
