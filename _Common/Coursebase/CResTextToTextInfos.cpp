/*
 * Loads the info list and its byte index, passing LoadWithIndex a true flag the sibling loaders
 * leave out; an unindexed number reads as 1, not 0.
 */
#include "CResTextToTextInfos.h"

IMPLEMENT_DYNAMIC(CResTextToTextInfos, CResPlainInfos)

CResTextToTextInfos::CResTextToTextInfos() = default;

CResTextToTextInfos::~CResTextToTextInfos() = default;

bool CResTextToTextInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index, true);
}

BYTE CResTextToTextInfos::GetResourceByte(DWORD id)
{
    BYTE value;
    return m_Index.Lookup(id, &value) ? value : 1;
}
