/*
 * Loads m_Infos, keyed by resource number, alone from the file through SerializeFile in load mode.
 */
#include "CResVideoPictureInfos.h"

#include "FileContentAndFolderTrees.h"

IMPLEMENT_DYNAMIC(CResVideoPictureInfos, CResInfoList)

CResVideoPictureInfos::CResVideoPictureInfos() = default;

CResVideoPictureInfos::~CResVideoPictureInfos() = default;

bool CResVideoPictureInfos::Load(const CString& file)
{
    return SerializeFile(file, false, m_Infos);
}
