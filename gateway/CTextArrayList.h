// An owning list of arrays of code-paged texts (the array lists of a
// composition). Archive form: DWORD count, then each array (DWORD count, each
// text as WORD code page, DWORD unit count and the units); loading deletes
// the arrays held before.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CxWcpStringArray.h"

// An array stores at least its count.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CxWcpStringArray> = 4;

class VELMORA_EXPORT CTextArrayList : public COwningObArray<CxWcpStringArray> {
    DECLARE_DYNAMIC(CTextArrayList)
public:
    CTextArrayList();
    ~CTextArrayList() override;
};
