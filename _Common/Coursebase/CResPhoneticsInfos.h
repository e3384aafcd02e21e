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
};
