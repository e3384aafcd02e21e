// The media references of a resource record: an owning array of CMediaRef,
// archived as DWORD count and 7 bytes a reference.
#pragma once

#include "Export.h"

#include "CMediaRef.h"
#include "COwningObArray.h"

class VELMORA_EXPORT CMediaRefList : public COwningObArray<CMediaRef> {
public:
    CMediaRefList();
    ~CMediaRefList() override;
};
