/*
 * Loads the plain info list together with m_Index through the shared LoadWithIndex path; no lookup
 * is overridden.
 */
#include "CResFillInTheBlanksInfos.h"

IMPLEMENT_DYNAMIC(CResFillInTheBlanksInfos, CResPlainInfos)

CResFillInTheBlanksInfos::CResFillInTheBlanksInfos() = default;

CResFillInTheBlanksInfos::~CResFillInTheBlanksInfos() = default;

bool CResFillInTheBlanksInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}
