// The info list of the grammatical-nature resources (type 16), grouped by group byte.
// File r0000016.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CResPlainInfos.h"

class VELMORA_EXPORT CResGrammaticalNatureInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResGrammaticalNatureInfos)
public:
    CResGrammaticalNatureInfos();
    ~CResGrammaticalNatureInfos() override;

    // Writes r0000016.ari into destFolder from the type-16 files under
    // scanFolder (CResInfoWriter); false when a file did not load or the
    // info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);
};
