// A tile of a patchwork (type 20): its media file and its tagged text.
// Archive form: the media reference (7 bytes), then the tagged text.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMediaRef.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CTaggedTextList.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CPatchWorkTile : public CObject {
    DECLARE_DYNAMIC(CPatchWorkTile)
public:
    CPatchWorkTile();
    ~CPatchWorkTile() override;
    CPatchWorkTile(const CPatchWorkTile&) = delete;
    CPatchWorkTile& operator=(const CPatchWorkTile&) = delete;

    void Serialize(CArchive& ar) override;

    CMediaRef m_Media;
    CxWTaggedString m_Text;  // kept as read; not interpreted here
};

// The media reference and the text's headers.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CPatchWorkTile> = 7 + kArchiveMinBytes<CxWTaggedString>;
