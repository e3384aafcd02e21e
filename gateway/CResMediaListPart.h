// A part of a media-list item: a flag, media items and a media item of its
// own, and a WORD value (their meaning is the host's).
// Archive form: WORD value, BYTE flag (1 when set; only the value 1 sets it
// when loading), the media items (CPartMediaList), the own media item.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CPartMediaList.h"
#include "CResMedia1005.h"
#include "Types.h"

class VELMORA_EXPORT CResMediaListPart : public CObject {
    DECLARE_DYNAMIC(CResMediaListPart)
public:
    CResMediaListPart();
    ~CResMediaListPart() override;
    CResMediaListPart(const CResMediaListPart&) = delete;
    CResMediaListPart& operator=(const CResMediaListPart&) = delete;

    void Serialize(CArchive& ar) override;

    BYTE m_bFlag = 0;
    CPartMediaList m_MediaItems;
    CResMedia1005 m_MediaItem;
    WORD m_wValue = 0;
};

// WORD value, flag, item count and a media item's head.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CResMediaListPart> = 2 + 1 + 4 + kArchiveMinBytes<CResMedia1005>;
