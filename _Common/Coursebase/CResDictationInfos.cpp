/*
 * Loads the info list together with its dictation index through LoadWithIndex, and answers per
 * number the bySentences field of its index record, or 0 when the number has no record.
 */
#include "CResDictationInfos.h"

IMPLEMENT_DYNAMIC(CResDictationInfos, CResPlainInfos)

CResDictationInfos::CResDictationInfos() = default;

CResDictationInfos::~CResDictationInfos() = default;

bool CResDictationInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}

BYTE CResDictationInfos::GetResourceByte(DWORD id)
{
    CDictationIndexRecord record;
    return m_Index.Lookup(id, &record) ? record.bySentences : 0;
}
