// Picture positions (type 19): positions on a picture with positions (type
// 1006) of the same course, strings and a group byte.
//
// File, after the head of CResource: DWORD 19 (another value is refused as a
// wrong magic is), DWORD m_dwValue, DWORD m_dwPicture, BYTE m_byGroup,
// m_Positions (CxArray form, element size 4), m_Strings (the platform's
// string-array form).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResource.h"
#include "CString.h"
#include "CStringArray.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResPicturePositions : public CResource {
    DECLARE_DYNAMIC(CResPicturePositions)
public:
    static constexpr DWORD TYPE_ID = 19;

    CResPicturePositions();
    ~CResPicturePositions() override;

    void Serialize(CArchive& ar) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // "\t\tFile not found: %s!\n" for the picture's "Q3\p%07d.swf" in the
    // type-1006 folder; the same line for its type-1006 file, which ends the
    // check; "\t\tCan not open file: %s!\n" when that file does not load;
    // else "\t\tPositon Id: %d not found for Item : %d!\n" per position id
    // that is no key of its positions. The qualities are not used.
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    DWORD m_dwValue = 0;    // kept as read; not interpreted here
    DWORD m_dwPicture = 0;  // number of the type-1006 resource
    CxArray<DWORD> m_Positions;
    BYTE m_byGroup = 0;
    CStringArray m_Strings;  // kept as read; not interpreted here
};
