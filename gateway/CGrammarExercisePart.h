// A part of a grammar exercise (type 12), and its example: a tagged text
// and its tagged texts. Archive form: m_Text, then m_Texts (a DWORD count and
// the tagged texts).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "CTaggedTextList.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CGrammarExercisePart : public CObject {
    DECLARE_DYNAMIC(CGrammarExercisePart)
public:
    CGrammarExercisePart();
    ~CGrammarExercisePart() override;
    CGrammarExercisePart(const CGrammarExercisePart&) = delete;
    CGrammarExercisePart& operator=(const CGrammarExercisePart&) = delete;

    void Serialize(CArchive& ar) override;

    CxWTaggedString m_Text;
    CTaggedTextList m_Texts;
};

// The text's headers and the list's count.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CGrammarExercisePart> = 30 + 4;
