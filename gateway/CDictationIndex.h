// The index of the dictations (type 5): per resource number its grammar
// flag and its sentence count (low eight bits).
#pragma once

#include "Export.h"

#include "CResIdIndex.h"
#include "Types.h"

struct CDictationIndexRecord {
    BYTE byGrammar;    // 1 when a tag names the grammar
    BYTE bySentences;  // sentence count, low eight bits
};
static_assert(sizeof(CDictationIndexRecord) == 2);

class VELMORA_EXPORT CDictationIndex : public CResIdIndex<CDictationIndexRecord> {
    DECLARE_DYNAMIC(CDictationIndex)
public:
    CDictationIndex();
    ~CDictationIndex() override;
};
