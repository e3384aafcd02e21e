// Mysterious phrase (type 4): a caption, a title and a text. No media.
//
// File, after the head of CResource: DWORD 4, BYTE m_byGroup, m_Caption
// (code-paged text), m_Title and m_Text (tagged texts). Another type id
// throws CFileException invalidFile (OS error -1) after the head.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResource.h"
#include "CxWTaggedString.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CResMysteriousPhrase : public CResource {
    DECLARE_DYNAMIC(CResMysteriousPhrase)
public:
    static constexpr DWORD TYPE_ID = 4;

    CResMysteriousPhrase();
    ~CResMysteriousPhrase() override;

    void Serialize(CArchive& ar) override;
    DWORD GetTypeId() const override;

    CxWcpString m_Caption;  // kept as read; not interpreted here
    CxWTaggedString m_Title;
    CxWTaggedString m_Text;
    BYTE m_byGroup = 0;
};
