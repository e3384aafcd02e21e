// The info list of the word associations (type 1), grouped by group byte.
// File r0000001.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CResPlainInfos.h"

class VELMORA_EXPORT CResWordAssociationInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResWordAssociationInfos)
public:
    CResWordAssociationInfos();
    ~CResWordAssociationInfos() override;

    // Writes r0000001.ari into destFolder from the type-1 files under
    // scanFolder (CResInfoWriter); false when a file did not load or the
    // info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);
};
