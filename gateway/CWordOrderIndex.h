// The index of the word-order resources (type 2): per resource number whether
// it has recognition phrases and whether a tag names the grammar.
#pragma once

#include "Export.h"

#include "CResIdIndex.h"
#include "Types.h"

struct CWordOrderIndexFlags {
    BYTE byPhrases;  // 1 when the recognition-phrase list holds a string
    BYTE byGrammar;  // 1 when a tag names the grammar
};
static_assert(sizeof(CWordOrderIndexFlags) == 2);

class VELMORA_EXPORT CWordOrderIndex : public CResIdIndex<CWordOrderIndexFlags> {
    DECLARE_DYNAMIC(CWordOrderIndex)
public:
    CWordOrderIndex();
    ~CWordOrderIndex() override;
};
