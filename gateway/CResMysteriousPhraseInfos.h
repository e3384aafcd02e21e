// The info list of the mysterious phrases (type 4), grouped by group byte.
// File r0000004.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CResPlainInfos.h"

class VELMORA_EXPORT CResMysteriousPhraseInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResMysteriousPhraseInfos)
public:
    CResMysteriousPhraseInfos();
    ~CResMysteriousPhraseInfos() override;

    // Writes r0000004.ari into destFolder from the type-4 files under
    // scanFolder (CResInfoWriter); false when a file did not load or the
    // info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);
};
