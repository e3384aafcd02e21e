// A collection of the caller's: the texts of Content.mdb, without keys. It owns its records.
// Archive form: the owning array's (the count: the records store nothing).
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CPackageTranslation.h"

class VELMORA_EXPORT CPackageTranslationList : public COwningObArray<CPackageTranslation> {
    DECLARE_DYNAMIC(CPackageTranslationList)
public:
    CPackageTranslationList();
    ~CPackageTranslationList() override;
};
