// A collection of the caller's: the packages of Content.mdb, keyed by f_IdPackage. It owns its records.
// Archive form: the keyed collection's (only the keys: the records store nothing).
#pragma once

#include "Export.h"

#include "CKeyedObArray.h"
#include "CPackage.h"

class VELMORA_EXPORT CPackageList : public CKeyedObArray<DWORD, CPackage> {
    DECLARE_DYNAMIC(CPackageList)
public:
    CPackageList();
    ~CPackageList() override;
};
