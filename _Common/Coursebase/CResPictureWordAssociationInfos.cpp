/*
 * Loads the plain info list and its byte index m_Index together through LoadWithIndex; no lookup
 * is overridden.
 */
#include "CResPictureWordAssociationInfos.h"

IMPLEMENT_DYNAMIC(CResPictureWordAssociationInfos, CResPlainInfos)

CResPictureWordAssociationInfos::CResPictureWordAssociationInfos() = default;

CResPictureWordAssociationInfos::~CResPictureWordAssociationInfos() = default;

bool CResPictureWordAssociationInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}
