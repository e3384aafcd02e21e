// An entry of a text-to-text part (type 15): a tagged text and its values.
// Archive form: m_Text, then m_Values in CxArray form (DWORD 2, count,
// grow-by, two bytes each).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CxArray.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CTextToTextEntry : public CObject {
    DECLARE_DYNAMIC(CTextToTextEntry)
public:
    CTextToTextEntry();
    ~CTextToTextEntry() override;
    CTextToTextEntry(const CTextToTextEntry&) = delete;
    CTextToTextEntry& operator=(const CTextToTextEntry&) = delete;

    void Serialize(CArchive& ar) override;

    CxWTaggedString m_Text;
    CxArray<WORD> m_Values;  // kept as read; not interpreted here
};

// The text's headers and the values' header.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CTextToTextEntry> = 30 + 12;
