// Word order (type 2): one tagged sentence whose parts the learner puts back
// in order, with phrases for speech recognition. No media.
//
// File, after the head of CResource: DWORD 2, BYTE m_byGroup, m_Sentence
// (tagged text), m_Phrases (the platform's string-array form). Another type
// id throws CFileException invalidFile (OS error -1) after the head.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResource.h"
#include "CStringArray.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CResWordOrder : public CResource {
    DECLARE_DYNAMIC(CResWordOrder)
public:
    static constexpr DWORD TYPE_ID = 2;

    CResWordOrder();
    ~CResWordOrder() override;

    void Serialize(CArchive& ar) override;
    DWORD GetTypeId() const override;

    CxWTaggedString m_Sentence;
    CStringArray m_Phrases;
    BYTE m_byGroup = 0;
};
