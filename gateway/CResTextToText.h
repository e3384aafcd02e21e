// Text to text (type 15): a caption and a list of parts, each a tagged text
// with its entries, and a value. No media.
//
// File, after the head of CResource: DWORD 15, DWORD m_dwValue, BYTE
// m_byGroup, m_Caption (code-paged text), m_Parts (a DWORD count and the
// parts). Another type id throws CFileException invalidFile (OS error -1)
// after the head.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResource.h"
#include "CTextToTextPartList.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CResTextToText : public CResource {
    DECLARE_DYNAMIC(CResTextToText)
public:
    static constexpr DWORD TYPE_ID = 15;

    CResTextToText();
    ~CResTextToText() override;

    void Serialize(CArchive& ar) override;
    DWORD GetTypeId() const override;

    DWORD m_dwValue = 0;    // kept as read; not interpreted here
    CxWcpString m_Caption;  // kept as read; not interpreted here
    CTextToTextPartList m_Parts;
    BYTE m_byGroup = 0;
};
