/*
 * Loads the plain info list and its m_Index together through LoadWithIndex.
 */
#include "CResWordOrderInfos.h"

IMPLEMENT_DYNAMIC(CResWordOrderInfos, CResPlainInfos)

CResWordOrderInfos::CResWordOrderInfos() = default;

CResWordOrderInfos::~CResWordOrderInfos() = default;

bool CResWordOrderInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}
