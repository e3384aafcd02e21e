// The entries of a cultural card (type 17): an owning list of
// CCulturalCardEntry, archived as DWORD count and the entries; loading
// deletes the entries held before.
#pragma once

#include "Export.h"

#include "CCulturalCardEntry.h"
#include "COwningObArray.h"

class VELMORA_EXPORT CCulturalCardEntryList : public COwningObArray<CCulturalCardEntry> {
    DECLARE_DYNAMIC(CCulturalCardEntryList)
public:
    CCulturalCardEntryList();
    ~CCulturalCardEntryList() override;
};
