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
};
