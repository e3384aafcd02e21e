// The info list of the right-word resources (type 7), grouped by group key,
// with the string and grammar flags of each resource.
// File r0000007.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CRightWordIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResRightWordInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResRightWordInfos)
public:
    CResRightWordInfos();
    ~CResRightWordInfos() override;

    [[nodiscard]] bool Load(const CString& file) override;

    CRightWordIndex m_Index;
};
