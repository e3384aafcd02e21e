// The info list of the video questions (type 8), grouped by group key, with
// the question count of each resource (low eight bits).
// File r0000008.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CResByteIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResVideoQuestionsInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResVideoQuestionsInfos)
public:
    CResVideoQuestionsInfos();
    ~CResVideoQuestionsInfos() override;

    [[nodiscard]] bool Load(const CString& file) override;
    // The question count of the number; 0 when it is not in the index.
    BYTE GetResourceByte(DWORD id) override;

    // Writes r0000008.ari into destFolder from the type-8 files under
    // scanFolder (CResInfoWriter): grouped by group byte, indexed with the
    // question count (low eight bits). False when a file did not load or the
    // info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    CResByteIndex m_Index;
};
