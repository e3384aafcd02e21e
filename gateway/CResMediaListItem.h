// An item of a media list: media references, a media item (type 1005, in
// full or in reference form), two part lists and a tag list.
// Archive form: the media item, the first and the second part list, the
// media references (DWORD count, 7 bytes each), the tag list (CxArray form).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMediaRefList.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CResMedia1005.h"
#include "CResMediaListPartList.h"
#include "CxArray.h"
#include "CxWTaggedString.h"

class VELMORA_EXPORT CResMediaListItem : public CObject {
    DECLARE_DYNAMIC(CResMediaListItem)
public:
    CResMediaListItem();
    ~CResMediaListItem() override;
    CResMediaListItem(const CResMediaListItem&) = delete;
    CResMediaListItem& operator=(const CResMediaListItem&) = delete;

    void Serialize(CArchive& ar) override;

    CMediaRefList m_MediaRefs;
    CResMedia1005 m_MediaItem;
    CResMediaListPartList m_FirstParts;
    CResMediaListPartList m_SecondParts;
    CxArray<CxWTag> m_Tags;
};

// A media item's head, two part counts, a reference count, the tags' head.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CResMediaListItem> = kArchiveMinBytes<CResMedia1005> + 4 + 4 + 4 + 12;
