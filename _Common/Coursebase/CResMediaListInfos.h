// The info list of the media lists (type 40), grouped by group byte, with the
// packed value of each resource (CResMediaListIndex).
// File r0000040.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CResMediaListIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResMediaListInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResMediaListInfos)
public:
    CResMediaListInfos();
    ~CResMediaListInfos() override;

    [[nodiscard]] bool Load(const CString& file) override;
    // The item count of the number (byte 3 of its value); 0 when it is not in
    // the index.
    BYTE GetResourceByte(DWORD id) override;

    CResMediaListIndex m_Index;
};
