/*
 * Loads the info list with its byte index through LoadWithIndex; GetResourceByte answers a
 * number's index byte, or 0 when absent.
 */
#include "CResSentencesInfos.h"

IMPLEMENT_DYNAMIC(CResSentencesInfos, CResPlainInfos)

CResSentencesInfos::CResSentencesInfos() = default;

CResSentencesInfos::~CResSentencesInfos() = default;

bool CResSentencesInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}

BYTE CResSentencesInfos::GetResourceByte(DWORD id)
{
    BYTE value;
    return m_Index.Lookup(id, &value) ? value : 0;
}
