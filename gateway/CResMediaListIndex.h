// The index of the media lists (type 40): one DWORD per resource number;
// byte 0: every part media item has text, byte 1: every one has media,
// byte 2: every item has a second part list, byte 3: the item count (low
// eight bits).
#pragma once

#include "Export.h"

#include "CResIdIndex.h"
#include "Types.h"

class VELMORA_EXPORT CResMediaListIndex : public CResIdIndex<DWORD> {
    DECLARE_DYNAMIC(CResMediaListIndex)
public:
    CResMediaListIndex();
    ~CResMediaListIndex() override;
};
