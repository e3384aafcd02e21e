// An owning list of tagged texts, the lists of the text resources. Archive
// form: DWORD count, then each text in the CxWTaggedString form; loading
// deletes the texts held before.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CxWTaggedString.h"
#include "Types.h"

// Code page, unit count, parts and tags headers.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CxWTaggedString> = 2 + 4 + 12 + 12;

class VELMORA_EXPORT CTaggedTextList : public COwningObArray<CxWTaggedString> {
    DECLARE_DYNAMIC(CTaggedTextList)
public:
    CTaggedTextList();
    ~CTaggedTextList() override;
};

// A list as a record stores at least its count.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CTaggedTextList> = 4;
