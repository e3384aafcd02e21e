// The info record of one type-2000 resource: its name in several languages,
// the group it belongs to and its media reference.
// Archive form: BYTE group, the name in the keyed-collection form, the
// media reference (7 bytes).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMediaRef.h"
#include "CMultiLangText.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CResMedia2000Entry : public CObject {
    DECLARE_DYNAMIC(CResMedia2000Entry)
public:
    CResMedia2000Entry();
    ~CResMedia2000Entry() override;
    CResMedia2000Entry(const CResMedia2000Entry&) = delete;
    CResMedia2000Entry& operator=(const CResMedia2000Entry&) = delete;

    void Serialize(CArchive& ar) override;

    // Group, the texts with their languages and code pages, and the media
    // reference's kind, type and id (not its path).
    void CopyFrom(const CResMedia2000Entry& source);
    // The name in the language (see CMultiLangText::GetText).
    CxWcpString GetName(BYTE language) const { return m_Name.GetText(language); }

    CMultiLangText m_Name;
    BYTE m_byGroup = 0;
    CMediaRef m_Media;
};

// Group, the name's count and sorted flag, the 7-byte reference.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CResMedia2000Entry> = 13;
