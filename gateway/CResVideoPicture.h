// Video with paragraphs (type 1003): a video of the course with its text cut
// into paragraphs (each with its translations), a title and a picture. No
// group byte.
//
// Tags: kind 3 with first value 8 names a video-questions resource of the
// same course by its number (second value).
//
// File, after the head of CResource: DWORD 1003 (another value is refused
// as a wrong magic is), the paragraphs (DWORD count and the paragraphs), the
// video (7 bytes), the title (code-paged wide text), the picture (7 bytes).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMediaRef.h"
#include "CResource.h"
#include "CString.h"
#include "CVideoParagraphList.h"
#include "CxArray.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CResVideoPicture : public CResource {
    DECLARE_DYNAMIC(CResVideoPicture)
public:
    static constexpr DWORD TYPE_ID = 1003;

    CResVideoPicture();
    ~CResVideoPicture() override;

    void Serialize(CArchive& ar) override;

    // The video's path, then the picture's. No key: nothing.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // "\t\tNo video found for Item n°%d!\n" and "\t\tNo picture found for Item
    // n°%d!\n" for media ids 0, and nothing further then. Otherwise
    // "\t\tFile not found: %s!\n" for the video missing in Q3 (found from
    // there on), for the picture missing in each quality, and once per
    // quality for each video-questions file the tags name that is missing.
    // A reference found in no quality is listed under the quality asked.
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    CVideoParagraphList m_Paragraphs;
    CMediaRef m_Video;
    CxWcpString m_Title;
    CMediaRef m_Picture;
};
