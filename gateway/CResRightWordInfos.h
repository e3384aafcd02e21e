// The info list of the right-word resources (type 7), grouped by group key,
// with the string and grammar flags of each resource.
// File r0000007.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CRightWordIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResRightWordInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResRightWordInfos)
public:
    CResRightWordInfos();
    ~CResRightWordInfos() override;

    // Writes r0000007.ari into destFolder from the type-7 files under
    // scanFolder (CResInfoWriter), with the string and grammar flags of each
    // in the index; false when a file did not load or the info file could
    // not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    [[nodiscard]] bool Load(const CString& file) override;

    CRightWordIndex m_Index;
};
