/*
 * Reads and builds the type-1006 info list, which holds resource numbers only.
 */
#include "CResMedia1006Infos.h"

#include "CResInfoWriter.h"
#include "CResMedia1006.h"

#include "FileContentAndFolderTrees.h"

IMPLEMENT_DYNAMIC(CResMedia1006Infos, CResInfoList)

CResMedia1006Infos::CResMedia1006Infos() = default;

CResMedia1006Infos::~CResMedia1006Infos() = default;

bool CResMedia1006Infos::Load(const CString& file)
{
    return SerializeFile(file, false, m_Infos);
}

bool CResMedia1006Infos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CxArray<DWORD> numbers;
    // Returning true keeps the scan going. The scan's own result is dropped, so only the write
    // decides what Generate returns.
    static_cast<void>(CResInfoWriter::Scan(scanFolder, CResMedia1006::TYPE_ID, [&](const CString&, DWORD number) {
        numbers.Add(number);
        return true;
    }));
    return CResInfoWriter::Write(destFolder, CResMedia1006::TYPE_ID, numbers, nullptr);
}
