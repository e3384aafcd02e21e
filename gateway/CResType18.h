// The type-18 activity: a value and a group byte. No media.
//
// File, after the head of CResource: DWORD 18, BYTE m_byGroup, DWORD
// m_dwValue (the byte before the value in this type only). Another type id
// throws CFileException invalidFile (OS error -1) after the head.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResource.h"
#include "Types.h"

class VELMORA_EXPORT CResType18 : public CResource {
    DECLARE_DYNAMIC(CResType18)
public:
    static constexpr DWORD TYPE_ID = 18;

    CResType18();
    ~CResType18() override;

    void Serialize(CArchive& ar) override;
    DWORD GetTypeId() const override;

    DWORD m_dwValue = 0;  // kept as read; not interpreted here
    BYTE m_byGroup = 0;
};
