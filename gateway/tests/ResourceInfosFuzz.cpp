// One info file's bytes loaded as each of the 26 info lists, as a discipline's
// table loads them. Every list that loads is then read: GetResourceByte of
// each indexed number (the answer of the first position, as a walk from the
// first gives it) and of numbers around them, GetIds of group 0 and of each
// group (group 0 gives every group's numbers in order), the type-2000 group
// list and entry copy, the type-1005 flags. No single allocation may exceed
// a small multiple of the input, however large the counts it claims.
#include <sanitizer/allocator_interface.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CResDictationInfos.h"
#include "CResMedia1005Infos.h"
#include "CResMedia2000Infos.h"
#include "CResMediaListInfos.h"
#include "CResPlainInfos.h"
#include "CResRiddleInfos.h"
#include "CResourceInfos.h"
#include "CResTextToTextInfos.h"
#include "CResGrammarExerciseInfos.h"
#include "CResSentencesInfos.h"
#include "CResVideoQuestionsInfos.h"
#include "CResWordBoxInfos.h"
#include "ExchangeSort.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

size_t g_limit = 0;  // 0: not watching

void OnMalloc(const volatile void*, size_t size)
{
    if (g_limit && size > g_limit) std::abort();
}
void OnFree(const volatile void*) {}

// The value at the first position of id in ids, or none.
template <typename V>
bool Walk(const CxArray<DWORD>& ids, const CxArray<V>& values, DWORD id, V* value)
{
    for (DWORD i = 0; i < ids.GetSize() && i < values.GetSize(); ++i)
        if (ids.GetAt(i) == id) {
            *value = values.GetAt(i);
            return true;
        }
    return false;
}

// GetResourceByte of the indexed numbers and their neighbours against the walk.
template <typename List, typename V, typename Answer>
void CheckBytes(CResInfoList* list, Answer answer)
{
    auto* typed = dynamic_cast<List*>(list);
    if (!typed) return;
    const auto& index = typed->m_Index;
    if (index.m_Ids.GetSize() != index.m_Values.GetSize()) std::abort();
    for (DWORD i = 0; i < index.m_Ids.GetSize() && i < 512; ++i) {
        for (DWORD id : {index.m_Ids.GetAt(i), index.m_Ids.GetAt(i) + 1}) {
            V value{};
            const bool found = Walk(index.m_Ids, index.m_Values, id, &value);
            if (list->GetResourceByte(id) != answer(found, value)) std::abort();
        }
    }
}

void UsePlain(CResPlainInfos& list)
{
    CxArray<DWORD> all, one;
    if (!list.GetIds(0, &all)) std::abort();
    DWORD total = 0;
    for (DWORD g = 0; g < list.m_Infos.GetCount(); ++g) {
        const CxArray<DWORD>& ids = *list.m_Infos.GetAt(g);
        for (DWORD i = 0; i < ids.GetSize(); ++i)
            if (all.GetAt(total + i) != ids.GetAt(i)) std::abort();
        total += ids.GetSize();
        if (g < 64 && !list.GetIds(list.m_Infos.GetKeyAt(g), &one)) std::abort();
    }
    if (total != all.GetSize()) std::abort();
    if (!list.GetIds(BYTE(all.GetSize()), &one)) std::abort();
}

void Use(DWORD type, CResInfoList* list)
{
    for (DWORD id : {0u, 1u, 7u, 0xFFFFFFFFu}) (void)list->GetResourceByte(id);
    if (auto* plain = dynamic_cast<CResPlainInfos*>(list)) UsePlain(*plain);
    auto zero = [](bool found, BYTE v) { return found ? v : BYTE(0); };
    switch (type) {
    case 5:
        CheckBytes<CResDictationInfos, CDictationIndexRecord>(
            list, [](bool found, CDictationIndexRecord r) { return found ? r.bySentences : BYTE(0); });
        break;
    case 8: CheckBytes<CResVideoQuestionsInfos, BYTE>(list, zero); break;
    case 12: CheckBytes<CResGrammarExerciseInfos, BYTE>(list, zero); break;
    case 13: CheckBytes<CResWordBoxInfos, BYTE>(list, zero); break;
    case 28: CheckBytes<CResSentencesInfos, BYTE>(list, zero); break;
    case 15:
        CheckBytes<CResTextToTextInfos, BYTE>(list, [](bool found, BYTE v) { return found ? v : BYTE(1); });
        break;
    case 40:
        CheckBytes<CResMediaListInfos, DWORD>(list,
                                              [](bool found, DWORD v) { return found ? BYTE(v >> 24) : BYTE(0); });
        break;
    case 2000: {
        auto& infos = static_cast<CResMedia2000Infos&>(*list);
        CxArray<BYTE> groups;
        if (!infos.GetGroups(&groups)) std::abort();
        for (DWORD i = 1; i < groups.GetSize(); ++i)
            if (groups.GetAt(i - 1) >= groups.GetAt(i)) std::abort();
        CKeyedObArray<DWORD, CResMedia2000Entry> copies;
        if (!infos.CopyEntries(0, &copies) || copies.GetCount() != infos.m_Infos.GetCount()) std::abort();
        if (groups.GetSize() && !infos.CopyEntries(groups.GetAt(0), &copies)) std::abort();
        break;
    }
    case 1005: {
        auto& infos = static_cast<CResMedia1005Infos&>(*list);
        // A list marked sorted is searched in halves: its keys may not ascend.
        for (DWORD i = 0; i < infos.m_Infos.GetCount() && i < 64; ++i) {
            BYTE text = 9, media = 9;
            const bool withText = infos.HasText(infos.m_Infos.GetKeyAt(i), &text);
            const bool withMedia = infos.HasMedia(infos.m_Infos.GetKeyAt(i), &media);
            if (withText != withMedia || (!withText && !infos.m_Infos.IsSorted())) std::abort();
            if (withText ? text > 1 || media > 1 : text != 9 || media != 9) std::abort();
        }
        break;
    }
    default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    static const std::string file = FuzzFolder("infolistfuzz") + "/r0000000.ari";
    static const CString path = UnmapPath(file);
    FuzzPut(file, data, size);
    for (DWORD type : CResourceInfos::TYPE_IDS) {
        std::unique_ptr<CResInfoList> list(CResourceInfos::NewList(type));
        g_limit = 64 * size + (1u << 20);
        const bool loaded = list->Load(path);
        g_limit = 0;
        if (loaded) Use(type, list.get());
    }
    return 0;
}
