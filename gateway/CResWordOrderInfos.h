// The info list of the word-order resources (type 2), grouped by group byte,
// with the phrase and grammar flags of each resource.
// File r0000002.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CWordOrderIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResWordOrderInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResWordOrderInfos)
public:
    CResWordOrderInfos();
    ~CResWordOrderInfos() override;

    // Writes r0000002.ari into destFolder from the type-2 files under
    // scanFolder (CResInfoWriter), with the phrase and grammar flags of each
    // in the index; false when a file did not load or the info file could
    // not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    [[nodiscard]] bool Load(const CString& file) override;

    CWordOrderIndex m_Index;
};
