/*
 * Loads the info list with its byte index through LoadWithIndex; GetResourceByte answers the index
 * byte of a number, or 0 when it is absent.
 */
#include "CResVideoQuestionsInfos.h"

IMPLEMENT_DYNAMIC(CResVideoQuestionsInfos, CResPlainInfos)

CResVideoQuestionsInfos::CResVideoQuestionsInfos() = default;

CResVideoQuestionsInfos::~CResVideoQuestionsInfos() = default;

bool CResVideoQuestionsInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}

BYTE CResVideoQuestionsInfos::GetResourceByte(DWORD id)
{
    BYTE value;
    return m_Index.Lookup(id, &value) ? value : 0;
}
