/*
 * Reads and writes a type-1003 video resource and checks the media it names. Serialize keeps a
 * fixed field order after CResource's head and type id, and reading and writing must match it.
 * CheckContent first requires both media ids, then checks the video, the picture in each quality,
 * and the video-questions files its tags name.
 */
#include "CResVideoPicture.h"

#include "CCheckReport.h"
#include "FileAndSystemUtilities.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResVideoPicture, CResource)

namespace {

// A tag of kind 3 whose first value is 8 names a video-questions resource; its second value is
// that resource's number.
constexpr WORD kQuestionsKind = 3;
constexpr DWORD kQuestionsType = 8;

}  // namespace

CResVideoPicture::CResVideoPicture() = default;

CResVideoPicture::~CResVideoPicture() = default;

void CResVideoPicture::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    m_Paragraphs.Serialize(ar);
    m_Video.Serialize(ar);
    m_Title.Serialize(ar);
    m_Picture.Serialize(ar);
}

void CResVideoPicture::ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root)
{
    if (!key) return;
    static_cast<void>(m_Video.ResolvePath(folder, key->m_dwRootKind, root, key->m_byPreferredQuality));
    static_cast<void>(m_Picture.ResolvePath(folder, key->m_dwRootKind, root, key->m_byPreferredQuality));
}

bool CResVideoPicture::CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId)
{
    CCheckReport check(report);
    if (m_Video.m_dwMediaId == 0) check.AddFormat("\t\tNo video found for Item n\xB0%d!\n", int(resourceId));
    if (m_Picture.m_dwMediaId == 0) check.AddFormat("\t\tNo picture found for Item n\xB0%d!\n", int(resourceId));
    // With a media id of 0 there is nothing to locate, so the file checks are skipped.
    if (!check.Passed()) return false;
    // The video is looked for only in quality 3; the picture is looked for in every quality asked.
    static_cast<void>(CheckMediaFile(m_Video, folder, 3, "\t\tFile not found: %s!\n", check));
    for (DWORD q = 0; q < qualities.GetSize(); ++q)
        static_cast<void>(CheckMediaFile(m_Picture, folder, qualities[q], "\t\tFile not found: %s!\n", check));
    for (DWORD i = 0; i < m_Tags.GetSize(); ++i) {
        const CxWTag& tag = m_Tags[i];
        if (tag.GetKind() != kQuestionsKind || tag.GetFirstValue() != kQuestionsType) continue;
        CString path;
        // Example: folder "X\", course 12 and number 45 give "X\C0012\r0000008\r0000045.ars".
        path.Format("%sC%04d\\r%07d\\r%07d.ars", folder.c_str(), int(GetCourseNumber(resourceId)), int(kQuestionsType),
                    int(tag.GetSecondValue()));
        if (FileExists(path)) continue;
        // Once per quality asked.
        for (DWORD q = 0; q < qualities.GetSize(); ++q) check.AddFormat("\t\tFile not found: %s!\n", path.c_str());
    }
    return check.Passed();
}
