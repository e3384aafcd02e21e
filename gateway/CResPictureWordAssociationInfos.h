// The info list of the picture and word associations (type 9), grouped by
// group byte, with 1 for each resource that holds a string (else 0).
// File r0000009.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CResByteIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResPictureWordAssociationInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResPictureWordAssociationInfos)
public:
    CResPictureWordAssociationInfos();
    ~CResPictureWordAssociationInfos() override;

    [[nodiscard]] bool Load(const CString& file) override;

    // Writes r0000009.ari into destFolder from the type-9 files under
    // scanFolder (CResInfoWriter): grouped by group byte, indexed with 1 for
    // a resource that holds a string, else 0. False when a file did not load
    // or the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    CResByteIndex m_Index;
};
