// The owning list of the items of a word box (type 13): a DWORD count, then
// the items; loading deletes the items held before.
#pragma once

#include "Export.h"

#include "CWordBoxItem.h"
#include "COwningObArray.h"
#include "Types.h"

class VELMORA_EXPORT CWordBoxItemList : public COwningObArray<CWordBoxItem> {
    DECLARE_DYNAMIC(CWordBoxItemList)
public:
    CWordBoxItemList();
    ~CWordBoxItemList() override;
};

// A list as a record stores at least its count.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CWordBoxItemList> = 4;
