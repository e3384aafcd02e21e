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
};
