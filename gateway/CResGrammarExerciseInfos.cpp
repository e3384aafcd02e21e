/*
 * Loads and writes the grammar-exercise info list, whose byte index gives each resource number its
 * part count; Load hands m_Index to LoadWithIndex, and GetResourceByte reads it.
 */
#include "CResGrammarExerciseInfos.h"

#include "CResInfoWriter.h"
#include "CResGrammarExercise.h"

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

bool CResGrammarExerciseInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResGrammarExercise work;
    CResByteIndex index;
    return CResInfoWriter::Generate(
        scanFolder, destFolder, work,
        [&](DWORD number) {
            // The BYTE cast keeps the low eight bits, so 300 parts are stored as 44.
            index.Add(number, BYTE(work.m_Parts.GetCount()));
            return work.m_byGroup;
        },
        &index);
}
