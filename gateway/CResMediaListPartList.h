// The parts of a media-list item: an owning list of CResMediaListPart,
// archived as DWORD count and the parts.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CResMediaListPart.h"

class VELMORA_EXPORT CResMediaListPartList : public COwningObArray<CResMediaListPart> {
public:
    CResMediaListPartList();
    ~CResMediaListPartList() override;
};
