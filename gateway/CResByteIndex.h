// The index of types 3, 8, 9, 12, 13, 15 and 28: one byte per resource
// number (what the byte means is the type's).
#pragma once

#include "Export.h"

#include "CResIdIndex.h"
#include "Types.h"

class VELMORA_EXPORT CResByteIndex : public CResIdIndex<BYTE> {
    DECLARE_DYNAMIC(CResByteIndex)
public:
    CResByteIndex();
    ~CResByteIndex() override;
};
