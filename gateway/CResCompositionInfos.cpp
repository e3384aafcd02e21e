/*
 * Builds the type-14 info file by loading each composition into one reused work object.
 */
#include "CResCompositionInfos.h"

#include "CResComposition.h"
#include "CResInfoWriter.h"

IMPLEMENT_DYNAMIC(CResCompositionInfos, CResPlainInfos)

CResCompositionInfos::CResCompositionInfos() = default;

CResCompositionInfos::~CResCompositionInfos() = default;

bool CResCompositionInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResComposition work;
    // The lambda reads work after each file has loaded into it, so it must capture by reference.
    // The group byte chooses the group.
    return CResInfoWriter::Generate(scanFolder, destFolder, work, [&](DWORD) { return work.m_byGroup; });
}
