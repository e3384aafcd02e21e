// Word box (type 13): a box item and a list of items, each a tagged text
// with its words, a value and a caption. No media.
//
// File, after the head of CResource: DWORD 13, DWORD m_dwValue, BYTE
// m_byGroup, m_Box (item form), m_Items (a DWORD count and the items),
// m_Caption (code-paged text). Another type id throws CFileException
// invalidFile (OS error -1) after the head.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResource.h"
#include "CWordBoxItem.h"
#include "CWordBoxItemList.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CResWordBox : public CResource {
    DECLARE_DYNAMIC(CResWordBox)
public:
    static constexpr DWORD TYPE_ID = 13;

    CResWordBox();
    ~CResWordBox() override;

    void Serialize(CArchive& ar) override;
    DWORD GetTypeId() const override;

    DWORD m_dwValue = 0;  // kept as read; not interpreted here
    CWordBoxItem m_Box;
    CWordBoxItemList m_Items;
    CxWcpString m_Caption;  // kept as read; not interpreted here
    BYTE m_byGroup = 0;
};
