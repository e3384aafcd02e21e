// The info list of the word boxes (type 13), grouped by group byte, with the
// item count of each resource (low eight bits).
// File r0000013.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CResByteIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResWordBoxInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResWordBoxInfos)
public:
    CResWordBoxInfos();
    ~CResWordBoxInfos() override;

    // Writes r0000013.ari into destFolder from the type-13 files under
    // scanFolder (CResInfoWriter), with the item count (low eight bits) of each
    // in the index; false when a file did not load or the info file could
    // not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    [[nodiscard]] bool Load(const CString& file) override;
    // The item count of the number; 0 when it is not in the index.
    BYTE GetResourceByte(DWORD id) override;

    CResByteIndex m_Index;
};
