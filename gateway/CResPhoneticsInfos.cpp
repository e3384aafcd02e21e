/*
 * Builds the type-10 info file by letting CResInfoWriter load each phonetics resource into one
 * work object and group it by that object's group byte.
 */
#include "CResPhoneticsInfos.h"

#include "CResInfoWriter.h"
#include "CResPhonetics.h"

IMPLEMENT_DYNAMIC(CResPhoneticsInfos, CResPlainInfos)

CResPhoneticsInfos::CResPhoneticsInfos() = default;

CResPhoneticsInfos::~CResPhoneticsInfos() = default;

bool CResPhoneticsInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResPhonetics work;
    return CResInfoWriter::Generate(scanFolder, destFolder, work, [&](DWORD) { return work.m_byGroup; });
}
