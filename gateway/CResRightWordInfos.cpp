/*
 * Loads the right-word info list with its required index, and builds it. Generate runs the shared
 * writer, and the callback records each number's flags and returns its group byte.
 */
#include "CResRightWordInfos.h"

#include "CResInfoWriter.h"
#include "CResRightWord.h"

IMPLEMENT_DYNAMIC(CResRightWordInfos, CResPlainInfos)

CResRightWordInfos::CResRightWordInfos() = default;

CResRightWordInfos::~CResRightWordInfos() = default;

bool CResRightWordInfos::Load(const CString& file)
{
    return LoadWithIndex(file, m_Index);
}

bool CResRightWordInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResRightWord work;
    CRightWordIndex index;
    return CResInfoWriter::Generate(
        scanFolder, destFolder, work,
        [&](DWORD number) {
            // Reads work, the file just loaded. The first flag is 0 for an empty string, else 1;
            // the second is the writer's grammar flag for the same resource.
            index.Add(number, {BYTE(work.m_String.IsEmpty() ? 0 : 1), CResInfoWriter::GrammarFlag(work)});
            return work.m_byGroup;
        },
        &index);
}
