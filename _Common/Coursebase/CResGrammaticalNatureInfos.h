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
};
