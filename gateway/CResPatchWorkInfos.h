// The info list of the patchworks (type 20), grouped by group byte.
// File r0000020.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CResPlainInfos.h"

class VELMORA_EXPORT CResPatchWorkInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResPatchWorkInfos)
public:
    CResPatchWorkInfos();
    ~CResPatchWorkInfos() override;

    // Writes r0000020.ari into destFolder from the type-20 files under
    // scanFolder (CResInfoWriter), grouped by group byte; false when a file
    // did not load or the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);
};
