/*
 * Loads or builds the type-8 info list along with a byte index per resource. Generate groups each
 * resource by group byte and records its question count in the index that is written with the
 * list.
 */
#include "CResVideoQuestionsInfos.h"

#include "CResInfoWriter.h"
#include "CResVideoQuestions.h"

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

bool CResVideoQuestionsInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResVideoQuestions work;
    CResByteIndex index;
    return CResInfoWriter::Generate(
        scanFolder, destFolder, work,
        [&](DWORD number) {
            // The cast keeps the low eight bits, so 300 questions are stored as 44.
            index.Add(number, BYTE(work.m_Questions.GetCount()));
            return work.m_byGroup;
        },
        &index);
}
