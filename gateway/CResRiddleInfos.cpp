/*
 * Loads the riddles' nested info list and builds it. Generate scans the type-21 files, files each
 * number under its first group key and then its second, and writes the two-level collection.
 */
#include "CResRiddleInfos.h"

#include "CResInfoWriter.h"
#include "CResRiddle.h"
#include "FileContentAndFolderTrees.h"

IMPLEMENT_DYNAMIC(CResRiddleInfos, CResInfoList)

CResRiddleInfos::CResRiddleInfos() = default;

CResRiddleInfos::~CResRiddleInfos() = default;

bool CResRiddleInfos::Load(const CString& file)
{
    return SerializeFile(file, false, m_Infos);
}

bool CResRiddleInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    using Inner = CKeyedObArray<BYTE, CxArray<DWORD>>;
    CKeyedObArray<BYTE, Inner> groups;
    groups.SetSorted(false);
    CResRiddle work;
    // A file that fails to load returns false, and that failure is kept in result.
    bool result = CResInfoWriter::Scan(scanFolder, CResRiddle::TYPE_ID, [&](const CString& path, DWORD number) {
        if (!SerializeFile(path, false, work)) return false;
        // Find or add at each level. E.g. riddles keyed (2,5), (2,7), (1,5) give outer keys 2 then
        // 1, with 5 and 7 under 2.
        Inner* inner = groups.Find(work.m_byFirstGroup);
        if (!inner) inner = groups.AddNew(work.m_byFirstGroup);
        CxArray<DWORD>* numbers = inner->Find(work.m_bySecondGroup);
        if (!numbers) numbers = inner->AddNew(work.m_bySecondGroup);
        numbers->Add(number);
        return true;
    });
    // The file is written even after a failed load; either failure makes the result false.
    if (!CResInfoWriter::Write(destFolder, CResRiddle::TYPE_ID, groups, nullptr)) result = false;
    return result;
}
