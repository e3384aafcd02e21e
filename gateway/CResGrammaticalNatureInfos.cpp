/*
 * Builds the grammatical-nature info file by loading each type-16 file into one working item and
 * grouping its number under that item's group byte; no index follows the groups.
 */
#include "CResGrammaticalNatureInfos.h"

#include "CResInfoWriter.h"
#include "CResGrammaticalNature.h"

IMPLEMENT_DYNAMIC(CResGrammaticalNatureInfos, CResPlainInfos)

CResGrammaticalNatureInfos::CResGrammaticalNatureInfos() = default;

CResGrammaticalNatureInfos::~CResGrammaticalNatureInfos() = default;

bool CResGrammaticalNatureInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResGrammaticalNature work;
    return CResInfoWriter::Generate(scanFolder, destFolder, work, [&](DWORD) { return work.m_byGroup; });
}
