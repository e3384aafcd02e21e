// The info record of one media item (type 1005): whether its further text is
// not empty, whether it has media, and the languages of its translations.
// Archive form: one BYTE (bit 0 has-text, bit 1 has-media; other bits 0 when
// stored, ignored when loaded), then the languages in CxArray form.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResMedia1005Entry : public CObject {
    DECLARE_DYNAMIC(CResMedia1005Entry)
public:
    CResMedia1005Entry();
    ~CResMedia1005Entry() override;
    CResMedia1005Entry(const CResMedia1005Entry&) = delete;
    CResMedia1005Entry& operator=(const CResMedia1005Entry&) = delete;

    void Serialize(CArchive& ar) override;

    BYTE m_byHasText = 0;
    BYTE m_byHasMedia = 0;
    CxByteArray m_Languages;
};

// The flag byte and the languages' CxArray head.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CResMedia1005Entry> = 13;
