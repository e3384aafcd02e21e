// An entry of a cultural card (type 17): a key and its values. Archive form:
// DWORD m_dwKey, then m_Values in CxArray form (element size 4).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CCulturalCardEntry : public CObject {
    DECLARE_DYNAMIC(CCulturalCardEntry)
public:
    CCulturalCardEntry();
    ~CCulturalCardEntry() override;
    CCulturalCardEntry(const CCulturalCardEntry&) = delete;
    CCulturalCardEntry& operator=(const CCulturalCardEntry&) = delete;

    void Serialize(CArchive& ar) override;

    DWORD m_dwKey = 0;         // kept as read; not interpreted here
    CxArray<DWORD> m_Values;  // kept as read; not interpreted here
};

// The key and the values' CxArray head.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CCulturalCardEntry> = 4 + 12;
