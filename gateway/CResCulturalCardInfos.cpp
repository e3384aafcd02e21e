/*
 * Builds the type-17 info file by loading each cultural card into one reused work object and
 * grouping it by that card's group byte.
 */
#include "CResCulturalCardInfos.h"

#include "CResInfoWriter.h"
#include "CResCulturalCard.h"

IMPLEMENT_DYNAMIC(CResCulturalCardInfos, CResPlainInfos)

CResCulturalCardInfos::CResCulturalCardInfos() = default;

CResCulturalCardInfos::~CResCulturalCardInfos() = default;

bool CResCulturalCardInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResCulturalCard work;
    return CResInfoWriter::Generate(scanFolder, destFolder, work, [&](DWORD) { return work.m_byGroup; });
}
