/*
 * Builds the type-1 info file through CResInfoWriter, grouping resources by group byte.
 */
#include "CResWordAssociationInfos.h"

#include "CResInfoWriter.h"
#include "CResWordAssociation.h"

IMPLEMENT_DYNAMIC(CResWordAssociationInfos, CResPlainInfos)

CResWordAssociationInfos::CResWordAssociationInfos() = default;

CResWordAssociationInfos::~CResWordAssociationInfos() = default;

bool CResWordAssociationInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResWordAssociation work;
    // The number is ignored; the group byte comes from the resource just read into work.
    return CResInfoWriter::Generate(scanFolder, destFolder, work, [&](DWORD) { return work.m_byGroup; });
}
