/*
 * Loads, queries and builds the media-item info list, keyed by resource number. Generate scans the
 * type-1005 files and loads each into a fresh item. It records the item's text, media and
 * languages in one entry per number, then saves the keyed array as the info file.
 */
#include "CResMedia1005Infos.h"

#include <unordered_map>

#include "CResInfoWriter.h"
#include "CResMedia1005.h"
#include "FileContentAndFolderTrees.h"

IMPLEMENT_DYNAMIC(CResMedia1005Infos, CResInfoList)

CResMedia1005Infos::CResMedia1005Infos() = default;

CResMedia1005Infos::~CResMedia1005Infos() = default;

bool CResMedia1005Infos::Load(const CString& file)
{
    return SerializeFile(file, false, m_Infos);
}

bool CResMedia1005Infos::HasText(DWORD id, BYTE* out) const
{
    const CResMedia1005Entry* entry = m_Infos.Find(id);
    if (!entry) return false;
    if (out) *out = entry->m_byHasText;
    return true;
}

bool CResMedia1005Infos::HasMedia(DWORD id, BYTE* out) const
{
    const CResMedia1005Entry* entry = m_Infos.Find(id);
    if (!entry) return false;
    if (out) *out = entry->m_byHasMedia;
    return true;
}

bool CResMedia1005Infos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CKeyedObArray<DWORD, CResMedia1005Entry> infos;
    // The entry of each number, as the look-up of infos finds it, without a walk per file.
    std::unordered_map<DWORD, CResMedia1005Entry*> entries;
    bool result = CResInfoWriter::Scan(scanFolder, CResMedia1005::TYPE_ID, [&](const CString& path, DWORD number) {
        CResMedia1005 item;
        if (!SerializeFile(path, false, item)) return false;
        // operator[] inserts a null pointer for a new number, so the entry is created only once
        // and a repeated number reuses it.
        CResMedia1005Entry*& entry = entries[number];
        if (!entry) entry = infos.AddNew(number);
        entry->m_byHasText = item.m_strFurtherText.IsEmpty() ? 0 : 1;
        entry->m_byHasMedia = item.m_Media.m_dwMediaId != 0 ? 1 : 0;
        entry->m_Languages.Copy(item.m_Translations.GetKeys());
        return true;
    });
    // Written whatever the scan answered, even when a folder could not be listed.
    if (!SerializeFile(CResInfoWriter::InfoFilePath(destFolder, CResMedia1005::TYPE_ID), true, infos)) result = false;
    return result;
}
