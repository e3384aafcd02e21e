/*
 * Reads or writes a riddle, resolves the paths of its clues' media, and checks its content. The
 * check covers each clue's media in every quality, plus the picture files named by link tags.
 */
#include "CResRiddle.h"

#include "CCheckReport.h"
#include "FileAndSystemUtilities.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResRiddle, CResource)

namespace {

// A tag of this kind whose first value is kPicturesType names a picture resource file that
// CheckContent requires.
constexpr WORD kLinkKind = 3;
constexpr DWORD kPicturesType = 1010;

}  // namespace

CResRiddle::CResRiddle() = default;

CResRiddle::~CResRiddle() = default;

void CResRiddle::Serialize(CArchive& ar)
{
    // The common head and the checked type id come before any riddle field, matching the file
    // form.
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    // First group key, then second, in both directions.
    if (ar.IsStoring()) ar << m_byFirstGroup << m_bySecondGroup;
    else ar >> m_byFirstGroup >> m_bySecondGroup;
    m_Caption.Serialize(ar);
    m_FirstText.Serialize(ar);
    m_SecondText.Serialize(ar);
    m_Clues.Serialize(ar);
}

void CResRiddle::ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root)
{
    if (!key) return;
    for (DWORD i = 0; i < m_Clues.GetCount(); ++i) {
        CMediaRef& media = m_Clues.GetAt(i)->m_Media;
        // A media id of 0 marks a clue without media; the resolve result is not used.
        if (media.m_dwMediaId == 0) continue;
        static_cast<void>(media.ResolvePath(folder, key->m_dwRootKind, root, key->m_byPreferredQuality));
    }
}

bool CResRiddle::CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                              DWORD resourceId)
{
    CCheckReport check(report);
    // An empty clue list fails at once, without any file check.
    if (m_Clues.IsEmpty()) {
        check.AddFormat("\t\tNo Clues found for Item: %d!\n", int(resourceId));
        return false;
    }
    // Every clue is checked in every quality; failures go into check, and the outcome is read from
    // check.Passed.
    for (DWORD i = 0; i < m_Clues.GetCount(); ++i)
        for (DWORD q = 0; q < qualities.GetSize(); ++q)
            static_cast<void>(
                CheckMediaFile(m_Clues.GetAt(i)->m_Media, folder, qualities[q], "\t\tFile noy found: %s!\n", check));
    for (DWORD t = 0; t < m_Tags.GetSize(); ++t) {
        const CxWTag& tag = m_Tags[t];
        if (tag.GetKind() != kLinkKind || tag.GetFirstValue() != kPicturesType) continue;
        CString path;
        // No separator is added after folder. E.g. folder "D:\x\", course 3 and second value 42
        // give "D:\x\C0003\r0001010\r0000042.ars".
        path.Format("%sC%04d\\r%07d\\r%07d.ars", folder.c_str(), int(GetCourseNumber(resourceId)), int(kPicturesType),
                    int(tag.GetSecondValue()));
        if (!FileExists(path)) check.AddFormat("\t\tFile not found: %s!\n", path.c_str());
    }
    return check.Passed();
}
