/*
 * Loads the plain info list and its m_Index together through LoadWithIndex.
 */
#include "CResRightWordInfos.h"

IMPLEMENT_DYNAMIC(CResRightWordInfos, CResPlainInfos)

CResRightWordInfos::CResRightWordInfos() = default;

CResRightWordInfos::~CResRightWordInfos() = default;

bool CResRightWordInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}
