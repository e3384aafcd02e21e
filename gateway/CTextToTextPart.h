// A part of a text-to-text resource (type 15): a value, a tagged text and
// its entries. Archive form: DWORD m_dwValue, m_Text, m_Entries (a DWORD
// count and the entries).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "CTextToTextEntryList.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CTextToTextPart : public CObject {
    DECLARE_DYNAMIC(CTextToTextPart)
public:
    CTextToTextPart();
    ~CTextToTextPart() override;
    CTextToTextPart(const CTextToTextPart&) = delete;
    CTextToTextPart& operator=(const CTextToTextPart&) = delete;

    void Serialize(CArchive& ar) override;

    DWORD m_dwValue = 0;  // kept as read; not interpreted here
    CxWTaggedString m_Text;
    CTextToTextEntryList m_Entries;
};

// The value, the text's headers and the entry count.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CTextToTextPart> = 4 + 30 + 4;
