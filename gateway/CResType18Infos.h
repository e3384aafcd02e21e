// The info list of the type-18 resources, grouped by group byte.
// File r0000018.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CResPlainInfos.h"

class VELMORA_EXPORT CResType18Infos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResType18Infos)
public:
    CResType18Infos();
    ~CResType18Infos() override;

    // Writes r0000018.ari into destFolder from the type-18 files under
    // scanFolder (CResInfoWriter); false when a file did not load or the
    // info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);
};
