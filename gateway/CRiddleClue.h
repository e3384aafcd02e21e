// A clue of a riddle: a tagged text and a media reference (media id 0: no
// media). Archive form: the text (tagged-text form), then the reference (7 bytes).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMediaRef.h"
#include "CObject.h"
#include "CTaggedTextList.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CRiddleClue : public CObject {
    DECLARE_DYNAMIC(CRiddleClue)
public:
    CRiddleClue();
    ~CRiddleClue() override;
    CRiddleClue(const CRiddleClue&) = delete;
    CRiddleClue& operator=(const CRiddleClue&) = delete;

    void Serialize(CArchive& ar) override;

    CxWTaggedString m_Text;
    CMediaRef m_Media;
};

template <>
inline constexpr ULONGLONG kArchiveMinBytes<CRiddleClue> = kArchiveMinBytes<CxWTaggedString> + kArchiveMinBytes<CMediaRef>;
