// The owning list of the parts of a text-to-text resource (type 15): a
// DWORD count, then the parts; loading deletes the parts held before.
#pragma once

#include "Export.h"

#include "CTextToTextPart.h"
#include "COwningObArray.h"
#include "Types.h"

class VELMORA_EXPORT CTextToTextPartList : public COwningObArray<CTextToTextPart> {
    DECLARE_DYNAMIC(CTextToTextPartList)
public:
    CTextToTextPartList();
    ~CTextToTextPartList() override;
};

// A list as a record stores at least its count.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CTextToTextPartList> = 4;
