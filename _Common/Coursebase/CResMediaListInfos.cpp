/*
 * Loads the info list with its packed index through LoadWithIndex.
 */
#include "CResMediaListInfos.h"

IMPLEMENT_DYNAMIC(CResMediaListInfos, CResPlainInfos)

CResMediaListInfos::CResMediaListInfos() = default;

CResMediaListInfos::~CResMediaListInfos() = default;

bool CResMediaListInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}

BYTE CResMediaListInfos::GetResourceByte(DWORD id)
{
    DWORD value;
    // Takes the top eight bits of the packed value: 0x05000123 gives 5.
    return m_Index.Lookup(id, &value) ? BYTE(value >> 24) : 0;
}
