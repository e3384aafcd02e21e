// The owning list of the entries of a text-to-text part (type 15): a DWORD
// count, then the entries; loading deletes the entries held before.
#pragma once

#include "Export.h"

#include "CTextToTextEntry.h"
#include "COwningObArray.h"
#include "Types.h"

class VELMORA_EXPORT CTextToTextEntryList : public COwningObArray<CTextToTextEntry> {
    DECLARE_DYNAMIC(CTextToTextEntryList)
public:
    CTextToTextEntryList();
    ~CTextToTextEntryList() override;
};

// A list as a record stores at least its count.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CTextToTextEntryList> = 4;
