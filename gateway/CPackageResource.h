// An item of a package (a row of t_PackagesResources; the package number is
// the record's key in its collection). Never stored: its archive form is empty.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CObject.h"
#include "Types.h"

class VELMORA_EXPORT CPackageResource : public CObject {
    DECLARE_DYNAMIC(CPackageResource)
public:
    CPackageResource();
    ~CPackageResource() override;

    DWORD m_IdResource = 0;
    DWORD m_IdItem = 0;
};

template <>
inline constexpr ULONGLONG kArchiveMinBytes<CPackageResource> = 0;
