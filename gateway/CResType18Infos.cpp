/*
 * Builds the type-18 info file through CResInfoWriter, grouping each resource by the group byte
 * read into work.
 */
#include "CResType18Infos.h"

#include "CResInfoWriter.h"
#include "CResType18.h"

IMPLEMENT_DYNAMIC(CResType18Infos, CResPlainInfos)

CResType18Infos::CResType18Infos() = default;

CResType18Infos::~CResType18Infos() = default;

bool CResType18Infos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResType18 work;
    return CResInfoWriter::Generate(scanFolder, destFolder, work, [&](DWORD) { return work.m_byGroup; });
}
