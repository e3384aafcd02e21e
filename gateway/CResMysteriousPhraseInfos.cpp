/*
 * Builds the type-4 info file by letting CResInfoWriter load each phrase into one work object and
 * group it by that object's group byte.
 */
#include "CResMysteriousPhraseInfos.h"

#include "CResInfoWriter.h"
#include "CResMysteriousPhrase.h"

IMPLEMENT_DYNAMIC(CResMysteriousPhraseInfos, CResPlainInfos)

CResMysteriousPhraseInfos::CResMysteriousPhraseInfos() = default;

CResMysteriousPhraseInfos::~CResMysteriousPhraseInfos() = default;

bool CResMysteriousPhraseInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResMysteriousPhrase work;
    // The lambda captures work by reference, so it sees the resource the writer last loaded into
    // it; the resource number is ignored.
    return CResInfoWriter::Generate(scanFolder, destFolder, work, [&](DWORD) { return work.m_byGroup; });
}
