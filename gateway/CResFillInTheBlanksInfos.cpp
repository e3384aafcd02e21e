/*
 * Builds and loads the type-3 info file, whose byte index holds each resource's grammar flag.
 */
#include "CResFillInTheBlanksInfos.h"

#include "CResInfoWriter.h"
#include "CResFillInTheBlanks.h"

IMPLEMENT_DYNAMIC(CResFillInTheBlanksInfos, CResPlainInfos)

CResFillInTheBlanksInfos::CResFillInTheBlanksInfos() = default;

CResFillInTheBlanksInfos::~CResFillInTheBlanksInfos() = default;

bool CResFillInTheBlanksInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}

bool CResFillInTheBlanksInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResFillInTheBlanks work;
    CResByteIndex index;
    return CResInfoWriter::Generate(
        scanFolder, destFolder, work,
        [&](DWORD number) {
            // This runs after each file has loaded into work, so the flag and the group are that
            // file's own.
            index.Add(number, CResInfoWriter::GrammarFlag(work));
            return work.m_byGroup;
        },
        &index);
}
