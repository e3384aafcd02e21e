// The info list of the word associations (type 1), grouped by group byte.
// File r0000001.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CResPlainInfos.h"

class VELMORA_EXPORT CResWordAssociationInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResWordAssociationInfos)
public:
    CResWordAssociationInfos();
    ~CResWordAssociationInfos() override;
};
