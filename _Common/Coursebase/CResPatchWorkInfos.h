// The info list of the patchworks (type 20), grouped by group byte.
// File r0000020.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CResPlainInfos.h"

class VELMORA_EXPORT CResPatchWorkInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResPatchWorkInfos)
public:
    CResPatchWorkInfos();
    ~CResPatchWorkInfos() override;
};
