// The media items of a media-list part: an owning list of CResMedia1005,
// archived as DWORD count and the items in the type-1005 form. Storing gives
// every item the version 1 first.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CResMedia1005.h"

class VELMORA_EXPORT CPartMediaList : public COwningObArray<CResMedia1005> {
public:
    CPartMediaList();
    ~CPartMediaList() override;

    void Serialize(CArchive& ar) override;
};
