// The info list of the compositions (type 14), grouped by group byte.
// File r0000014.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CResPlainInfos.h"

class VELMORA_EXPORT CResCompositionInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResCompositionInfos)
public:
    CResCompositionInfos();
    ~CResCompositionInfos() override;

    // Writes r0000014.ari into destFolder from the type-14 files under
    // scanFolder (CResInfoWriter), grouped by group byte; false when a file
    // did not load or the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);
};
