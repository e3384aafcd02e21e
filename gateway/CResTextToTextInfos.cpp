#include "CResTextToTextInfos.h"

#include "CResInfoWriter.h"
#include "CResTextToText.h"

IMPLEMENT_DYNAMIC(CResTextToTextInfos, CResPlainInfos)

CResTextToTextInfos::CResTextToTextInfos() = default;

CResTextToTextInfos::~CResTextToTextInfos() = default;

bool CResTextToTextInfos::Load(const CString& file)
{
    // true makes the index optional, so a file ending after m_Infos still loads.
    return LoadWithIndex(file, m_Index, true);
}

BYTE CResTextToTextInfos::GetResourceByte(DWORD id)
{
    BYTE value;
    // A missing number gives 1, not 0.
    return m_Index.Lookup(id, &value) ? value : 1;
}

bool CResTextToTextInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResTextToText work;
    CResByteIndex index;
    return CResInfoWriter::Generate(
        scanFolder, destFolder, work,
        [&](DWORD number) {
            // The BYTE cast keeps the low eight bits, e.g. 257 parts are stored as 1, the same as
            // the missing-number default.
            index.Add(number, BYTE(work.m_Parts.GetCount()));
            return work.m_byGroup;
        },
        &index);
}
