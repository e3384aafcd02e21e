/*
 * Loads or builds the type-2 info list. Generate groups each resource by group byte and indexes
 * two flags per resource number.
 */
#include "CResWordOrderInfos.h"

#include "CResInfoWriter.h"
#include "CResWordOrder.h"

IMPLEMENT_DYNAMIC(CResWordOrderInfos, CResPlainInfos)

CResWordOrderInfos::CResWordOrderInfos() = default;

CResWordOrderInfos::~CResWordOrderInfos() = default;

bool CResWordOrderInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}

bool CResWordOrderInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResWordOrder work;
    CWordOrderIndex index;
    return CResInfoWriter::Generate(
        scanFolder, destFolder, work,
        [&](DWORD number) {
            // The first flag is 1 when the resource has at least one phrase, and the second comes
            // from CResInfoWriter::GrammarFlag.
            index.Add(number, {BYTE(work.m_Phrases.GetSize() > 0 ? 1 : 0), CResInfoWriter::GrammarFlag(work)});
            return work.m_byGroup;
        },
        &index);
}
