// Word association (type 1): two lists of tagged texts whose elements the
// learner pairs. No media.
//
// File, after the head of CResource: DWORD 1, DWORD m_dwValue, BYTE
// m_byGroup, m_First and m_Second (each a DWORD count and the tagged texts).
// Another type id throws CFileException invalidFile (OS error -1) after the head.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResource.h"
#include "CTaggedTextList.h"
#include "Types.h"

class VELMORA_EXPORT CResWordAssociation : public CResource {
    DECLARE_DYNAMIC(CResWordAssociation)
public:
    static constexpr DWORD TYPE_ID = 1;

    CResWordAssociation();
    ~CResWordAssociation() override;

    void Serialize(CArchive& ar) override;
    DWORD GetTypeId() const override;

    DWORD m_dwValue = 0;  // kept as read; not interpreted here
    CTaggedTextList m_First;
    CTaggedTextList m_Second;
    BYTE m_byGroup = 0;
};
