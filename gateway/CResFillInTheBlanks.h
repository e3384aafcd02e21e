// Fill in the blanks (type 3): a list of tagged texts. No media.
//
// File, after the head of CResource: DWORD 3, BYTE m_byGroup, m_Texts (a
// DWORD count and the tagged texts). Another type id throws CFileException
// invalidFile (OS error -1) after the head.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResource.h"
#include "CTaggedTextList.h"
#include "Types.h"

class VELMORA_EXPORT CResFillInTheBlanks : public CResource {
    DECLARE_DYNAMIC(CResFillInTheBlanks)
public:
    static constexpr DWORD TYPE_ID = 3;

    CResFillInTheBlanks();
    ~CResFillInTheBlanks() override;

    void Serialize(CArchive& ar) override;
    DWORD GetTypeId() const override;

    CTaggedTextList m_Texts;
    BYTE m_byGroup = 0;
};
