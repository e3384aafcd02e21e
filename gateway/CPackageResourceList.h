// A collection of the caller's: the items of packages, keyed by f_IdPackage (once per item). It owns its records.
// Archive form: the keyed collection's (only the keys: the records store nothing).
#pragma once

#include "Export.h"

#include "CKeyedObArray.h"
#include "CPackageResource.h"

class VELMORA_EXPORT CPackageResourceList : public CKeyedObArray<DWORD, CPackageResource> {
    DECLARE_DYNAMIC(CPackageResourceList)
public:
    CPackageResourceList();
    ~CPackageResourceList() override;
};
