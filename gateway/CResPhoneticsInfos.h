// The info list of the phonetics resources (type 10), grouped by group key.
// File r0000010.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CResPlainInfos.h"

class VELMORA_EXPORT CResPhoneticsInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResPhoneticsInfos)
public:
    CResPhoneticsInfos();
    ~CResPhoneticsInfos() override;

    // Writes r0000010.ari into destFolder from the type-10 files under
    // scanFolder (CResInfoWriter), grouped by group key; false when a file did
    // not load or the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);
};
