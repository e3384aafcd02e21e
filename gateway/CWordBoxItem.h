// An item of a word box (type 13): a tagged text and its words. Archive
// form: m_Text, then m_Words (a DWORD count and the tagged texts).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "CTaggedTextList.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CWordBoxItem : public CObject {
    DECLARE_DYNAMIC(CWordBoxItem)
public:
    CWordBoxItem();
    ~CWordBoxItem() override;
    CWordBoxItem(const CWordBoxItem&) = delete;
    CWordBoxItem& operator=(const CWordBoxItem&) = delete;

    void Serialize(CArchive& ar) override;

    CxWTaggedString m_Text;
    CTaggedTextList m_Words;
};

// The text's headers and the list's count.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CWordBoxItem> = 30 + 4;
