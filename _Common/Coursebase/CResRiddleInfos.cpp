/*
 * Loads the two-level keyed m_Infos alone through SerializeFile in load mode.
 */
#include "CResRiddleInfos.h"

#include "FileContentAndFolderTrees.h"

IMPLEMENT_DYNAMIC(CResRiddleInfos, CResInfoList)

CResRiddleInfos::CResRiddleInfos() = default;

CResRiddleInfos::~CResRiddleInfos() = default;

bool CResRiddleInfos::Load(const CString& file)
{
    return SerializeFile(file, false, m_Infos);
}
