/*
 * Loads or builds the type-1003 info list. Generate loads each scanned file into one reused
 * resource, copies its title, picture and first-paragraph languages into the entry for its number,
 * then writes the list.
 */
#include "CResVideoPictureInfos.h"

#include <unordered_map>

#include "CResInfoWriter.h"
#include "CResVideoPicture.h"
#include "FileContentAndFolderTrees.h"

IMPLEMENT_DYNAMIC(CResVideoPictureInfos, CResInfoList)

CResVideoPictureInfos::CResVideoPictureInfos() = default;

CResVideoPictureInfos::~CResVideoPictureInfos() = default;

bool CResVideoPictureInfos::Load(const CString& file)
{
    return SerializeFile(file, false, m_Infos);
}

bool CResVideoPictureInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CKeyedObArray<DWORD, CResVideoPictureEntry> infos;
    // The entry of each number, as the look-up of infos finds it, without a walk per file.
    std::unordered_map<DWORD, CResVideoPictureEntry*> entries;
    CResVideoPicture work;
    bool result = CResInfoWriter::Scan(scanFolder, CResVideoPicture::TYPE_ID, [&](const CString& path, DWORD number) {
        if (!SerializeFile(path, false, work)) return false;
        // operator[] yields a null pointer for a new number, so each number gets one entry; a
        // repeated number overwrites the earlier file's fields.
        CResVideoPictureEntry*& entry = entries[number];
        if (!entry) entry = infos.AddNew(number);
        entry->m_Title = work.m_Title;
        entry->m_Picture = CMediaRef(work.m_Picture.m_byKind, work.m_Picture.m_wType, work.m_Picture.m_dwMediaId);
        // With no paragraphs, the languages stay as an earlier file of the same number left them.
        if (!work.m_Paragraphs.IsEmpty()) entry->m_Languages.Copy(work.m_Paragraphs.GetAt(0)->m_Translations.GetKeys());
        return true;
    });
    // This is written even after a load failure, so the list holds the files that did load.
    if (!CResInfoWriter::Write(destFolder, CResVideoPicture::TYPE_ID, infos, nullptr)) result = false;
    return result;
}
