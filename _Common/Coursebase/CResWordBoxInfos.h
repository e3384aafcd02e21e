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

    [[nodiscard]] bool Load(const CString& file) override;
    // The item count of the number; 0 when it is not in the index.
    BYTE GetResourceByte(DWORD id) override;

    CResByteIndex m_Index;
};
