// Grammatical nature (type 16): a tagged text and a value. No media.
//
// File, after the head of CResource: DWORD 16, DWORD m_dwValue, BYTE
// m_byGroup, m_Text (tagged text). Another type id throws CFileException
// invalidFile (OS error -1) after the head.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResource.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CResGrammaticalNature : public CResource {
    DECLARE_DYNAMIC(CResGrammaticalNature)
public:
    static constexpr DWORD TYPE_ID = 16;

    CResGrammaticalNature();
    ~CResGrammaticalNature() override;

    void Serialize(CArchive& ar) override;
    DWORD GetTypeId() const override;

    CxWTaggedString m_Text;
    DWORD m_dwValue = 0;  // kept as read; not interpreted here
    BYTE m_byGroup = 0;
};
