/*
 * Builds the type-19 info file by letting CResInfoWriter load each resource into one work object
 * and group it by that object's group byte.
 */
#include "CResPicturePositionsInfos.h"

#include "CResInfoWriter.h"
#include "CResPicturePositions.h"

IMPLEMENT_DYNAMIC(CResPicturePositionsInfos, CResPlainInfos)

CResPicturePositionsInfos::CResPicturePositionsInfos() = default;

CResPicturePositionsInfos::~CResPicturePositionsInfos() = default;

bool CResPicturePositionsInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResPicturePositions work;
    // The lambda captures work by reference so it sees the resource the writer last loaded; the
    // number is ignored.
    return CResInfoWriter::Generate(scanFolder, destFolder, work, [&](DWORD) { return work.m_byGroup; });
}
