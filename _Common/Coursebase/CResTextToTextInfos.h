// The info list of the text-to-text resources (type 15), grouped by group key,
// with the part count of each resource (low eight bits). A file that ends
// right after m_Infos loads with an empty index.
// File r0000015.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CResByteIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResTextToTextInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResTextToTextInfos)
public:
    CResTextToTextInfos();
    ~CResTextToTextInfos() override;

    [[nodiscard]] bool Load(const CString& file) override;
    // The part count of the number; 1 when it is not in the index.
    BYTE GetResourceByte(DWORD id) override;

    CResByteIndex m_Index;
};
