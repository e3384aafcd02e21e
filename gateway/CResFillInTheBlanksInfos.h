// The info list of the fill-in-the-blanks resources (type 3), grouped by group
// byte, with the grammar flag of each resource.
// File r0000003.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CResByteIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResFillInTheBlanksInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResFillInTheBlanksInfos)
public:
    CResFillInTheBlanksInfos();
    ~CResFillInTheBlanksInfos() override;

    // Writes r0000003.ari into destFolder from the type-3 files under
    // scanFolder (CResInfoWriter), with the grammar flag of each
    // in the index; false when a file did not load or the info file could
    // not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    [[nodiscard]] bool Load(const CString& file) override;

    CResByteIndex m_Index;
};
