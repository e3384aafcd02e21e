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
};
