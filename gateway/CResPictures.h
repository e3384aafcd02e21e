// A picture of the collection (type 1010): four tagged texts with their
// translations, the picture file, tagged keywords and a group byte. A tag of
// kind 3 with first value 1006 names a picture with positions (type 1006) of
// the resource's course by its second value.
//
// File: the resource head, DWORD 1010 (another value is refused as a wrong
// magic is), BYTE group, the first, second and third text each followed by
// its translations (tagged-text form, keyed-collection form), the picture (7
// bytes), the fourth text and its translations, the keywords (DWORD count and
// the tagged texts).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMediaRef.h"
#include "CMultiLangText.h"
#include "CResource.h"
#include "CString.h"
#include "CTaggedTextList.h"
#include "CxArray.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CResPictures : public CResource {
    DECLARE_DYNAMIC(CResPictures)
public:
    static constexpr DWORD TYPE_ID = 1010;

    CResPictures();
    ~CResPictures() override;

    void Serialize(CArchive& ar) override;

    // The picture's path. No key: nothing.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // For each quality: the picture, found from that quality on, copied into
    // that quality's folder of the picture's own type ("%sC%04d\r%07d\Q%d\"
    // with the course of resourceId); a file already there is kept, a picture
    // found nowhere left out. False at the first folder or copy that fails.
    [[nodiscard]] bool CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                      const char* source) override;
    // "\t\tNo picture found for Item n°%d!\n" alone with no picture; otherwise
    // "\t\tFile not found: %s!\n" per quality whose picture is gone or found
    // in no quality (the quality's own path), and per type-1006 tag whose
    // "Q3\p%07d.swf" is missing.
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    CxWTaggedString m_FirstText;
    CMultiLangText m_FirstTranslations;
    CxWTaggedString m_SecondText;
    CMultiLangText m_SecondTranslations;
    CxWTaggedString m_ThirdText;
    CMultiLangText m_ThirdTranslations;
    CMediaRef m_Picture;
    CxWTaggedString m_FourthText;
    CMultiLangText m_FourthTranslations;
    CTaggedTextList m_Keywords;
    BYTE m_byGroup = 0;
};
