/*
 * Loads or builds the type-13 info list with a byte index. Generate groups each resource by group
 * byte and stores its item count in the index.
 */
#include "CResWordBoxInfos.h"

#include "CResInfoWriter.h"
#include "CResWordBox.h"

IMPLEMENT_DYNAMIC(CResWordBoxInfos, CResPlainInfos)

CResWordBoxInfos::CResWordBoxInfos() = default;

CResWordBoxInfos::~CResWordBoxInfos() = default;

bool CResWordBoxInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}

BYTE CResWordBoxInfos::GetResourceByte(DWORD id)
{
    BYTE value;
    return m_Index.Lookup(id, &value) ? value : 0;
}

bool CResWordBoxInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResWordBox work;
    CResByteIndex index;
    return CResInfoWriter::Generate(
        scanFolder, destFolder, work,
        [&](DWORD number) {
            // The cast keeps the low eight bits, so 260 items are stored as 4.
            index.Add(number, BYTE(work.m_Items.GetCount()));
            return work.m_byGroup;
        },
        &index);
}
