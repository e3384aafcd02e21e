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

    // Writes r0000021.ari into destFolder from the type-21 files under
    // scanFolder (CResInfoWriter's scan): numbers grouped under the first
    // group key, then the second, keys of both levels in the order first met
    // (grow-by 20, sorted flags 0). False when a file did not load (it is left
    // out) or the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    CKeyedObArray<BYTE, CKeyedObArray<BYTE, CxArray<DWORD>>> m_Infos;
};
