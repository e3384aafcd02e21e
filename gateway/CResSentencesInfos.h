// The info list of the sentences resources (type 28), grouped by group key,
// with the sentence count of each resource (low eight bits).
// File r0000028.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CResByteIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResSentencesInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResSentencesInfos)
public:
    CResSentencesInfos();
    ~CResSentencesInfos() override;

    [[nodiscard]] bool Load(const CString& file) override;
    // The sentence count of the number; 0 when it is not in the index.
    BYTE GetResourceByte(DWORD id) override;

    // Writes r0000028.ari into destFolder from the type-28 files under
    // scanFolder (CResInfoWriter): grouped by group key, indexed with each
    // resource's sentence count (low eight bits). False when a file did not
    // load or the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    CResByteIndex m_Index;
};
