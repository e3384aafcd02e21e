// The info list of the compositions (type 14), grouped by group byte.
// File r0000014.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CResPlainInfos.h"

class VELMORA_EXPORT CResCompositionInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResCompositionInfos)
public:
    CResCompositionInfos();
    ~CResCompositionInfos() override;
};
