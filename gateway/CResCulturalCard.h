// Cultural card (type 17): two lists of entries (a key and its values) and a
// group byte. No media.
//
// File, after the head of CResource: DWORD 17 (another value is refused as a
// wrong magic is), BYTE m_byGroup, m_EntriesA and m_EntriesB (each a DWORD
// count and the entries).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CCulturalCardEntryList.h"
#include "CResource.h"
#include "Types.h"

class VELMORA_EXPORT CResCulturalCard : public CResource {
    DECLARE_DYNAMIC(CResCulturalCard)
public:
    static constexpr DWORD TYPE_ID = 17;

    CResCulturalCard();
    ~CResCulturalCard() override;

    void Serialize(CArchive& ar) override;
    DWORD GetTypeId() const override { return TYPE_ID; }

    CCulturalCardEntryList m_EntriesA;  // kept as read; not interpreted here
    CCulturalCardEntryList m_EntriesB;  // kept as read; not interpreted here
    BYTE m_byGroup = 0;
};
