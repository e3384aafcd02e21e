// An owning list of resource-number arrays (the pictures of each word of the
// picture collection's word index).
// Archive form: DWORD count, then each array in CxArray form (element size 4).
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CNumberListArray : public COwningObArray<CxArray<DWORD>> {
    DECLARE_DYNAMIC(CNumberListArray)
public:
    CNumberListArray();
    ~CNumberListArray() override;
};
