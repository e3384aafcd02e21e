// The info list of the picture-position exercises (type 19), grouped by group byte.
// File r0000019.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CResPlainInfos.h"

class VELMORA_EXPORT CResPicturePositionsInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResPicturePositionsInfos)
public:
    CResPicturePositionsInfos();
    ~CResPicturePositionsInfos() override;

    // Writes r0000019.ari into destFolder from the type-19 files under
    // scanFolder (CResInfoWriter), grouped by group byte; false when a file
    // did not load or the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);
};
