// A paragraph of a video with paragraphs (type 1003): its tagged text and
// its translations. Archive form: the tagged text, then the translations
// (keyed-collection form).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMultiLangText.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CTaggedTextList.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CVideoParagraph : public CObject {
    DECLARE_DYNAMIC(CVideoParagraph)
public:
    CVideoParagraph();
    ~CVideoParagraph() override;
    CVideoParagraph(const CVideoParagraph&) = delete;
    CVideoParagraph& operator=(const CVideoParagraph&) = delete;

    void Serialize(CArchive& ar) override;

    CxWTaggedString m_Text;
    CMultiLangText m_Translations;
};

// The text's headers, the translations' count and sorted flag.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CVideoParagraph> = kArchiveMinBytes<CxWTaggedString> + 5;
