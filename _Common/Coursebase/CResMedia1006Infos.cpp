/*
 * Loads m_Infos alone from the file through SerializeFile in load mode; no lookups are added here.
 */
#include "CResMedia1006Infos.h"

#include "FileContentAndFolderTrees.h"

IMPLEMENT_DYNAMIC(CResMedia1006Infos, CResInfoList)

CResMedia1006Infos::CResMedia1006Infos() = default;

CResMedia1006Infos::~CResMedia1006Infos() = default;

bool CResMedia1006Infos::Load(const CString& file)
{
    return SerializeFile(file, false, m_Infos);
}
