// The items of a media list: an owning list of CResMediaListItem, archived as
// DWORD count and the items.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CResMediaListItem.h"

class VELMORA_EXPORT CResMediaListItemList : public COwningObArray<CResMediaListItem> {
public:
    CResMediaListItemList();
    ~CResMediaListItemList() override;
};
