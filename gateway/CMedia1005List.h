// An owning list of media items (CResMedia1005), archived as DWORD count and
// the items in the type-1005 form, versions as they are.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CResMedia1005.h"

class VELMORA_EXPORT CMedia1005List : public COwningObArray<CResMedia1005> {
public:
    CMedia1005List();
    ~CMedia1005List() override;
};
