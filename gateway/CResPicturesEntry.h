// The info record of one picture of the collection (type 1010): its first
// text (code page and text) and that text's translations.
// Archive form: the title (WORD code page, DWORD unit count, the units), then
// the translations in the keyed-collection form.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMultiLangText.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CResPicturesEntry : public CObject {
    DECLARE_DYNAMIC(CResPicturesEntry)
public:
    CResPicturesEntry();
    ~CResPicturesEntry() override;
    CResPicturesEntry(const CResPicturesEntry&) = delete;
    CResPicturesEntry& operator=(const CResPicturesEntry&) = delete;

    void Serialize(CArchive& ar) override;

    CxWcpString m_Title;
    CMultiLangText m_Translations;
};

// The title's code page and count, the translations' count and sorted flag.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CResPicturesEntry> = 11;
