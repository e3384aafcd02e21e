// The info list of the riddles (type 21): resource numbers grouped under the
// first group key, then under the second. No index.
// File r0000021.ari: m_Infos alone (the keyed-collection form nested once).
#pragma once

#include "Export.h"

#include "CKeyedObArray.h"
#include "CResInfoList.h"
#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResRiddleInfos : public CResInfoList {
    DECLARE_DYNAMIC(CResRiddleInfos)
public:
    CResRiddleInfos();
    ~CResRiddleInfos() override;

    [[nodiscard]] bool Load(const CString& file) override;

    CKeyedObArray<BYTE, CKeyedObArray<BYTE, CxArray<DWORD>>> m_Infos;
};
