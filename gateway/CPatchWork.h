// A piece of a patchwork (type 20): its media file and its tagged text.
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

class VELMORA_EXPORT CPatchWorkPiece : public CObject {
    DECLARE_DYNAMIC(CPatchWorkPiece)
public:
    CPatchWorkPiece();
    ~CPatchWorkPiece() override;
    CPatchWorkPiece(const CPatchWorkPiece&) = delete;
    CPatchWorkPiece& operator=(const CPatchWorkPiece&) = delete;

    void Serialize(CArchive& ar) override;

    CMediaRef m_Media;
    CxWTaggedString m_Text;  // kept as read; not interpreted here
};

// The media reference and the text's headers.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CPatchWorkPiece> = 7 + kArchiveMinBytes<CxWTaggedString>;
