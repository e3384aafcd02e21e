/*
 * Loads the info list with its byte index through LoadWithIndex; GetResourceByte answers the index
 * byte of a number, or 0 when it has no entry.
 */
#include "CResGrammarExerciseInfos.h"

IMPLEMENT_DYNAMIC(CResGrammarExerciseInfos, CResPlainInfos)

CResGrammarExerciseInfos::CResGrammarExerciseInfos() = default;

CResGrammarExerciseInfos::~CResGrammarExerciseInfos() = default;

bool CResGrammarExerciseInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}

BYTE CResGrammarExerciseInfos::GetResourceByte(DWORD id)
{
    BYTE value;
    return m_Index.Lookup(id, &value) ? value : 0;
}
