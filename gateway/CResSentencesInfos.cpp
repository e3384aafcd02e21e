/*
 * Loads the sentences info list with its required index, and builds it. The index maps each number
 * to its sentence count.
 */
#include "CResSentencesInfos.h"

#include "CResInfoWriter.h"
#include "CResSentences.h"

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
    // A number missing from the index gives 0.
    return m_Index.Lookup(id, &value) ? value : 0;
}

bool CResSentencesInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResSentences work;
    CResByteIndex index;
    return CResInfoWriter::Generate(
        scanFolder, destFolder, work,
        [&](DWORD number) {
            // The BYTE cast keeps the low eight bits, e.g. 300 sentences are stored as 44.
            index.Add(number, BYTE(work.m_Sentences.GetCount()));
            return work.m_byGroup;
        },
        &index);
}
