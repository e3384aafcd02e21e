// Right word (type 7): a tagged text, its parts, a string and a list of
// strings. No media.
//
// File, after the head of CResource: DWORD 7, m_String (the platform's
// string form), BYTE m_byGroup, m_Text (tagged text), m_Parts (a DWORD count
// and the tagged texts), m_Strings (the platform's string-array form).
// Another type id throws CFileException invalidFile (OS error -1) after the head.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResource.h"
#include "CString.h"
#include "CStringArray.h"
#include "CTaggedTextList.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CResRightWord : public CResource {
    DECLARE_DYNAMIC(CResRightWord)
public:
    static constexpr DWORD TYPE_ID = 7;

    CResRightWord();
    ~CResRightWord() override;

    void Serialize(CArchive& ar) override;
    DWORD GetTypeId() const override;

    CxWTaggedString m_Text;
    CTaggedTextList m_Parts;
    CString m_String;        // kept as read; not interpreted here
    CStringArray m_Strings;  // kept as read; not interpreted here
    BYTE m_byGroup = 0;
};
