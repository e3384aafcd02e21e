// The index of the right-word resources (type 7): per resource number whether
// its string is not empty and whether a tag names the grammar.
#pragma once

#include "Export.h"

#include "CResIdIndex.h"
#include "Types.h"

struct CRightWordIndexFlags {
    BYTE byString;   // 1 when the string is not empty
    BYTE byGrammar;  // 1 when a tag names the grammar
};
static_assert(sizeof(CRightWordIndexFlags) == 2);

class VELMORA_EXPORT CRightWordIndex : public CResIdIndex<CRightWordIndexFlags> {
    DECLARE_DYNAMIC(CRightWordIndex)
public:
    CRightWordIndex();
    ~CRightWordIndex() override;
};
