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

    // Writes r0000015.ari into destFolder from the type-15 files under
    // scanFolder (CResInfoWriter), with the part count (low eight bits) of each
    // in the index; false when a file did not load or the info file could
    // not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    [[nodiscard]] bool Load(const CString& file) override;
    // The part count of the number; 1 when it is not in the index.
    BYTE GetResourceByte(DWORD id) override;

    CResByteIndex m_Index;
};
