/*
 * Reads and builds the type-40 info list with its packed index. Generate first rebuilds the
 * type-1005 info list and reloads it from disk. The shared writer then loads each type-40 file
 * into one work resource, and the callback packs that resource's flags into the index and returns
 * the group byte used for grouping. GetResourceByte reads the top byte back.
 */
#include "CResMediaListInfos.h"

#include <unordered_map>

#include "CResInfoWriter.h"
#include "CResMedia1005Infos.h"
#include "CResMediaList.h"

IMPLEMENT_DYNAMIC(CResMediaListInfos, CResPlainInfos)

CResMediaListInfos::CResMediaListInfos() = default;

CResMediaListInfos::~CResMediaListInfos() = default;

bool CResMediaListInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}

BYTE CResMediaListInfos::GetResourceByte(DWORD id)
{
    DWORD value;
    // Example: the value 0x03010101 gives 3.
    return m_Index.Lookup(id, &value) ? BYTE(value >> 24) : 0;
}

bool CResMediaListInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    // Its own result aside: what counts is that the file loads back.
    static_cast<void>(CResMedia1005Infos::Generate(scanFolder, destFolder));
    CResMedia1005Infos media;
    if (!media.Load(CResInfoWriter::InfoFilePath(destFolder, CResMedia1005::TYPE_ID))) return false;

    // The entry of each number as HasText and HasMedia find it (the first),
    // without a walk per media item.
    std::unordered_map<DWORD, const CResMedia1005Entry*> entryOf;
    // When a number repeats, emplace keeps its first entry.
    for (DWORD i = 0; i < media.m_Infos.GetCount(); ++i) entryOf.emplace(media.m_Infos.GetKeyAt(i), media.m_Infos.GetAt(i));

    CResMediaList work;
    CResMediaListIndex index;
    bool entries = true;
    const bool result = CResInfoWriter::Generate(
        scanFolder, destFolder, work,
        [&](DWORD number) {
            // Each flag starts at 1 and drops to 0 at its first counterexample, so a list with no
            // items keeps all three at 1.
            BYTE text = 1, hasMedia = 1, second = 1;
            for (DWORD i = 0; i < work.m_Items.GetCount(); ++i) {
                const CResMediaListItem& item = *work.m_Items.GetAt(i);
                if (item.m_SecondParts.IsEmpty()) second = 0;
                for (const CResMediaListPartList* parts : {&item.m_FirstParts, &item.m_SecondParts})
                    for (DWORD p = 0; p < parts->GetCount() && (text || hasMedia); ++p) {
                        const CPartMediaList& items = parts->GetAt(p)->m_MediaItems;
                        for (DWORD m = 0; m < items.GetCount() && (text || hasMedia); ++m) {
                            // Every value is computed, also after a number without entry.
                            const auto found = entryOf.find(items.GetAt(m)->m_dwReference);
                            if (found == entryOf.end()) {
                                entries = false;
                                continue;
                            }
                            if (!found->second->m_byHasText) text = 0;
                            if (!found->second->m_byHasMedia) hasMedia = 0;
                        }
                    }
            }
            // Only the low eight bits of the count are kept: 300 items are stored as 44.
            const DWORD items = BYTE(work.m_Items.GetCount());
            // Example: text 1, media 0, a second list and 2 items pack as 0x02010001.
            index.Add(number, DWORD(text) | DWORD(hasMedia) << 8 | DWORD(second) << 16 | items << 24);
            return work.m_byGroup;
        },
        &index);
    return result && entries;
}
