/*
 * Builds the type-20 info file by letting CResInfoWriter load each patchwork into one work object
 * and group it by that object's group byte.
 */
#include "CResPatchWorkInfos.h"

#include "CResInfoWriter.h"
#include "CResPatchWork.h"

IMPLEMENT_DYNAMIC(CResPatchWorkInfos, CResPlainInfos)

CResPatchWorkInfos::CResPatchWorkInfos() = default;

CResPatchWorkInfos::~CResPatchWorkInfos() = default;

bool CResPatchWorkInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResPatchWork work;
    return CResInfoWriter::Generate(scanFolder, destFolder, work, [&](DWORD) { return work.m_byGroup; });
}
