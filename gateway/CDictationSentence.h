// A sentence of a dictation: the type-1005 resource that carries its media
// (0: its own media reference), its texts and its media reference.
// Archive form: DWORD media resource, the texts (DWORD count and the tagged
// texts), the media reference (7 bytes).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMediaRef.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CTaggedTextList.h"
#include "Types.h"

class VELMORA_EXPORT CDictationSentence : public CObject {
    DECLARE_DYNAMIC(CDictationSentence)
public:
    CDictationSentence();
    ~CDictationSentence() override;
    CDictationSentence(const CDictationSentence&) = delete;
    CDictationSentence& operator=(const CDictationSentence&) = delete;

    void Serialize(CArchive& ar) override;

    DWORD m_dwMediaResource = 0;
    CTaggedTextList m_Parts;
    CMediaRef m_Media;
};

// Media resource, text count, media reference.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CDictationSentence> = 4 + 4 + 7;
