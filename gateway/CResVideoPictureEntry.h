// The info record of one video with paragraphs (type 1003): its title, its
// picture (kind, type and media id) and the languages of its first
// paragraph's translations.
// Archive form: the title (WORD code page, DWORD unit count, the units), the
// picture (7 bytes), the languages in CxArray form.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMediaRef.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CxArray.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CResVideoPictureEntry : public CObject {
    DECLARE_DYNAMIC(CResVideoPictureEntry)
public:
    CResVideoPictureEntry();
    ~CResVideoPictureEntry() override;
    CResVideoPictureEntry(const CResVideoPictureEntry&) = delete;
    CResVideoPictureEntry& operator=(const CResVideoPictureEntry&) = delete;

    void Serialize(CArchive& ar) override;

    CxWcpString m_Title;
    CMediaRef m_Picture;
    CxByteArray m_Languages;
};

// The title's code page and count, the picture, the languages' CxArray head.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CResVideoPictureEntry> = 25;
