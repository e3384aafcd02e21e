/*
 * Builds and loads the type-5 info file, whose index gives each dictation its grammar flag and
 * sentence count.
 */
#include "CResDictationInfos.h"

#include "CResDictation.h"
#include "CResInfoWriter.h"

IMPLEMENT_DYNAMIC(CResDictationInfos, CResPlainInfos)

CResDictationInfos::CResDictationInfos() = default;

CResDictationInfos::~CResDictationInfos() = default;

bool CResDictationInfos::Load(const CString& file)
{
    // LoadWithIndex fills m_Index along with the infos.
    return LoadWithIndex(file, m_Index);
}

BYTE CResDictationInfos::GetResourceByte(DWORD id)
{
    CDictationIndexRecord record;
    // An unknown id gives 0, the same value as a dictation with no sentences.
    return m_Index.Lookup(id, &record) ? record.bySentences : 0;
}

bool CResDictationInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResDictation work;
    CDictationIndex index;
    return CResInfoWriter::Generate(
        scanFolder, destFolder, work,
        [&](DWORD number) {
            // The BYTE cast keeps only the low eight bits, so 300 sentences are stored as 44.
            index.Add(number, {CResInfoWriter::GrammarFlag(work), BYTE(work.m_Sentences.GetCount())});
            return work.m_byGroup;
        },
        &index);
}
