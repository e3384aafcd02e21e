/*
 * Reads and writes a type-1006 resource and handles its one picture: it resolves the picture's
 * path from a discipline key, copies the picture's file and checks that the file exists. Copying
 * and checking both use the fixed quality 3. They ignore whatever qualities the caller passes.
 */
#include "CResMedia1006.h"

#include "CCheckReport.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResMedia1006, CResource)

namespace {

constexpr BYTE kPictureQuality = 3;

}  // namespace

CResMedia1006::CResMedia1006() = default;

CResMedia1006::~CResMedia1006() = default;

void CResMedia1006::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    // Storing and loading call the members in this same order. That order is the file layout, so
    // reordering these calls changes the format.
    SerializeTypeId(ar, TYPE_ID);
    m_Picture.Serialize(ar);
    m_Positions.Serialize(ar);
    m_Text.Serialize(ar);
    m_Strings.Serialize(ar);
}

void CResMedia1006::ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root)
{
    if (!key) return;
    static_cast<void>(m_Picture.ResolvePath(folder, key->m_dwRootKind, root, key->m_byPreferredQuality));
}

bool CResMedia1006::CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>&,
                                   const char* source)
{
    FileCopies copies;
    static_cast<void>(
        PlanMediaFile(m_Picture, destination, resourceId, kPictureQuality, kPictureQuality, source, copies));
    return CopyPlannedFiles(copies);
}

bool CResMedia1006::CheckContent(const CString& folder, const CxArray<BYTE>&, CString* report, DWORD)
{
    CCheckReport check(report);
    static_cast<void>(CheckMediaFile(m_Picture, folder, kPictureQuality, "\t\tFile not found: %s!\n", check));
    return check.Passed();
}
