// The info list of the cultural cards (type 17), grouped by group byte.
// File r0000017.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CResPlainInfos.h"

class VELMORA_EXPORT CResCulturalCardInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResCulturalCardInfos)
public:
    CResCulturalCardInfos();
    ~CResCulturalCardInfos() override;

    // Writes r0000017.ari into destFolder from the type-17 files under
    // scanFolder (CResInfoWriter), grouped by group byte; false when a file
    // did not load or the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);
};
