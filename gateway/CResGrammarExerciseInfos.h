// The info list of the grammar exercises (type 12), grouped by group key, with
// the part count of each resource (low eight bits).
// File r0000012.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CResByteIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResGrammarExerciseInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResGrammarExerciseInfos)
public:
    CResGrammarExerciseInfos();
    ~CResGrammarExerciseInfos() override;

    // Writes r0000012.ari into destFolder from the type-12 files under
    // scanFolder (CResInfoWriter), with the part count (low eight bits) of each
    // in the index; false when a file did not load or the info file could
    // not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    [[nodiscard]] bool Load(const CString& file) override;
    // The part count of the number; 0 when it is not in the index.
    BYTE GetResourceByte(DWORD id) override;

    CResByteIndex m_Index;
};
