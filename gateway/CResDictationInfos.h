// The info list of the dictations (type 5), grouped by group byte, with the
// grammar flag and sentence count of each resource.
// File r0000005.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CDictationIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResDictationInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResDictationInfos)
public:
    CResDictationInfos();
    ~CResDictationInfos() override;

    [[nodiscard]] bool Load(const CString& file) override;
    // The sentence count of the number; 0 when it is not in the index.
    BYTE GetResourceByte(DWORD id) override;

    // Writes r0000005.ari into destFolder from the type-5 files under
    // scanFolder (CResInfoWriter): grouped by group byte, indexed with the
    // grammar flag and the sentence count (low eight bits). False when a file
    // did not load or the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    CDictationIndex m_Index;
};
