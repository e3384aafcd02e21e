// The info list of the pictures with positions (type 1006): not grouped, the
// resource numbers alone, in the order the writer met them.
// File r0001006.ari: m_Infos in CxArray form (element size 4).
#pragma once

#include "Export.h"

#include "CResInfoList.h"
#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResMedia1006Infos : public CResInfoList {
    DECLARE_DYNAMIC(CResMedia1006Infos)
public:
    CResMedia1006Infos();
    ~CResMedia1006Infos() override;

    [[nodiscard]] bool Load(const CString& file) override;

    // Writes r0001006.ari into destFolder: the number of every type-1006
    // file under scanFolder, in scan order, files not opened (CResInfoWriter's
    // scan); false only when the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    CxArray<DWORD> m_Infos;
};
