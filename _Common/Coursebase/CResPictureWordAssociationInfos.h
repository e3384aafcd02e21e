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

    CResByteIndex m_Index;
};
