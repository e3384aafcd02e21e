// Picture and word association (type 9): tagged texts, strings, one picture
// and a group byte.
//
// File, after the head of CResource: DWORD 9 (another value is refused as a
// wrong magic is), BYTE m_byGroup, m_Texts (DWORD count and the tagged
// texts), m_Strings (the platform's string-array form), m_Media (7 bytes).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMediaRef.h"
#include "CResource.h"
#include "CString.h"
#include "CStringArray.h"
#include "CTaggedTextList.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResPictureWordAssociation : public CResource {
    DECLARE_DYNAMIC(CResPictureWordAssociation)
public:
    static constexpr DWORD TYPE_ID = 9;

    CResPictureWordAssociation();
    ~CResPictureWordAssociation() override;

    void Serialize(CArchive& ar) override;

    // The media's path. No key: nothing.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // For each quality: the media, found from that quality on, copied into
    // that quality's folder of type 9 (course of resourceId); media found
    // nowhere is skipped. False at the first folder or copy that fails.
    [[nodiscard]] bool CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                      const char* source) override;
    // "\t\tMedia not found for Item n°%d!\n" alone for media id 0; otherwise
    // "\t\tFile not found : %s\n" per quality whose file is missing (a
    // reference found in no quality is listed under each quality asked).
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    CTaggedTextList m_Texts;  // kept as read; not interpreted here
    CStringArray m_Strings;   // kept as read; the info list counts them
    CMediaRef m_Media;
    BYTE m_byGroup = 0;
};
