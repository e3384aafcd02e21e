/*
 * Handles a picture of the collection. It archives the group byte, then three texts each with its
 * translations, the picture, the fourth text with its translations, and the keywords, all after
 * the common head. Media work concerns the one picture. Copying plans it per quality but leaves
 * out files already in the destination. Checking reports missing per-quality pictures and missing
 * type-1006 pictures that tags name.
 */
#include "CResPictures.h"

#include "CCheckReport.h"
#include "FileAndSystemUtilities.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResPictures, CResource)

namespace {

// A tag of this kind with first value kPicturePositionsType names a type-1006 picture by its
// second value.
constexpr WORD kLinkKind = 3;
constexpr DWORD kPicturePositionsType = 1006;

}  // namespace

CResPictures::CResPictures() = default;

CResPictures::~CResPictures() = default;

void CResPictures::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_byGroup;
    else ar >> m_byGroup;
    m_FirstText.Serialize(ar);
    m_FirstTranslations.Serialize(ar);
    m_SecondText.Serialize(ar);
    m_SecondTranslations.Serialize(ar);
    m_ThirdText.Serialize(ar);
    m_ThirdTranslations.Serialize(ar);
    m_Picture.Serialize(ar);
    m_FourthText.Serialize(ar);
    m_FourthTranslations.Serialize(ar);
    m_Keywords.Serialize(ar);
}

void CResPictures::ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root)
{
    if (!key) return;
    // The key's root kind and preferred quality choose the picture's path; the result is dropped.
    static_cast<void>(m_Picture.ResolvePath(folder, key->m_dwRootKind, root, key->m_byPreferredQuality));
}

bool CResPictures::CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                  const char* source)
{
    FileCopies copies;
    for (DWORD q = 0; q < qualities.GetSize(); ++q) {
        // A fresh list per quality makes its last entry this quality's planned copy, so the target
        // can be tested before it joins the plan.
        FileCopies found;
        // The picture was found in no quality from this one on, so nothing is planned for this
        // quality.
        if (!PlanMediaFileInto(m_Picture, destination, resourceId, qualities[q], m_Picture.m_wType, qualities[q],
                               source, found))
            continue;
        // A picture already in the destination is not replaced.
        if (!FileExists(found.back().second)) copies.push_back(found.back());
    }
    // Only copies whose target was absent at planning time are carried out.
    return CopyPlannedFiles(copies);
}

bool CResPictures::CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                DWORD resourceId)
{
    CCheckReport check(report);
    // Media id 0 counts as no picture: one line is added and the check fails, skipping both
    // qualities and tags.
    if (m_Picture.m_dwMediaId == 0) {
        check.AddFormat("\t\tNo picture found for Item n\xB0%d!\n", int(resourceId));
        return false;
    }
    for (DWORD q = 0; q < qualities.GetSize(); ++q)
        static_cast<void>(CheckMediaFile(m_Picture, folder, qualities[q], "\t\tFile not found: %s!\n", check));
    for (DWORD t = 0; t < m_Tags.GetSize(); ++t) {
        const CxWTag& tag = m_Tags[t];
        // Only kind-3 tags with first value 1006 are checked; the second value is the picture
        // number.
        if (tag.GetKind() != kLinkKind || tag.GetFirstValue() != kPicturePositionsType) continue;
        CString path;
        // The path always uses Q3, whatever qualities were asked; course 7 and number 15 give a
        // path ending in C0007\r0001006\Q3\p0000015.swf.
        path.Format("%sC%04d\\r%07d\\Q3\\p%07d.swf", folder.c_str(), int(GetCourseNumber(resourceId)),
                    int(kPicturePositionsType), int(tag.GetSecondValue()));
        if (!FileExists(path)) check.AddFormat("\t\tFile not found: %s!\n", path.c_str());
    }
    return check.Passed();
}
