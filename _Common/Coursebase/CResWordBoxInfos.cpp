/*
 * Loads the info list with its byte index through LoadWithIndex; an unindexed number reads as 0 in
 * GetResourceByte.
 */
#include "CResWordBoxInfos.h"

IMPLEMENT_DYNAMIC(CResWordBoxInfos, CResPlainInfos)

CResWordBoxInfos::CResWordBoxInfos() = default;

CResWordBoxInfos::~CResWordBoxInfos() = default;

bool CResWordBoxInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}

BYTE CResWordBoxInfos::GetResourceByte(DWORD id)
{
    BYTE value;
    return m_Index.Lookup(id, &value) ? value : 0;
}
