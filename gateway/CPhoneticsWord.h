// A word of a phonetics resource: its tagged text, a flag, two code-paged
// word strings and its media items (each a complete type-1005 resource, or
// one that names its file).
// Archive form: BYTE flag, the first and the second word string (WORD code
// page, DWORD unit count, the units), the text (tagged-text form), the media
// items (DWORD count, each in the type-1005 form, stored with version 1).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "CPartMediaList.h"
#include "CTaggedTextList.h"
#include "CxWTaggedString.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CPhoneticsWord : public CObject {
    DECLARE_DYNAMIC(CPhoneticsWord)
public:
    CPhoneticsWord();
    ~CPhoneticsWord() override;
    CPhoneticsWord(const CPhoneticsWord&) = delete;
    CPhoneticsWord& operator=(const CPhoneticsWord&) = delete;

    void Serialize(CArchive& ar) override;

    CxWTaggedString m_Text;
    BYTE m_byFlag = 0;  // kept as read; not interpreted here
    CxWcpString m_FirstWord;
    CxWcpString m_SecondWord;
    CPartMediaList m_Media;
};

// Flag, two word strings' code page and count, the text, the media count.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CPhoneticsWord> =
    1 + 2 * kArchiveMinBytes<CxWcpString> + kArchiveMinBytes<CxWTaggedString> + 4;
