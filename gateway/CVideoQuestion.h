// A question of a video-questions resource (type 8): the question text and
// two lists of answer texts. Tags of the question text whose first value has
// 1003 in its low 16 bits point to a paragraph of a video (type 1003): the
// paragraph number (from 1) in the high 16 bits, the video's number as the
// second value.
// Archive form: the question (tagged text), then each list (DWORD count and
// the tagged texts).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CTaggedTextList.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CVideoQuestion : public CObject {
    DECLARE_DYNAMIC(CVideoQuestion)
public:
    CVideoQuestion();
    ~CVideoQuestion() override;
    CVideoQuestion(const CVideoQuestion&) = delete;
    CVideoQuestion& operator=(const CVideoQuestion&) = delete;

    void Serialize(CArchive& ar) override;

    CxWTaggedString m_Question;
    CTaggedTextList m_FirstAnswers;   // kept as read; not interpreted here
    CTaggedTextList m_SecondAnswers;  // kept as read; not interpreted here
};

// The question's headers and the two list counts.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CVideoQuestion> = kArchiveMinBytes<CxWTaggedString> + 4 + 4;
