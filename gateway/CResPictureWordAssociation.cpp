/*
 * Handles the picture and word association resource. It archives the group byte, texts, strings
 * and one media reference after the common head. All its media work concerns that one reference.
 * Paths resolve through the key, and copying plans the media once per quality and copies at the
 * end. Checking fails at once for media id 0; otherwise it adds a line per quality whose file is
 * missing.
 */
#include "CResPictureWordAssociation.h"

#include "CCheckReport.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResPictureWordAssociation, CResource)

CResPictureWordAssociation::CResPictureWordAssociation() = default;

CResPictureWordAssociation::~CResPictureWordAssociation() = default;

void CResPictureWordAssociation::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_byGroup;
    else ar >> m_byGroup;
    m_Texts.Serialize(ar);
    m_Strings.Serialize(ar);
    m_Media.Serialize(ar);
}

void CResPictureWordAssociation::ResolveMediaPaths(const CDisciplineKey* key, const CString& folder,
                                                   const CString& root)
{
    if (!key) return;
    // The key's root kind and preferred quality choose the path; the result is dropped.
    static_cast<void>(m_Media.ResolvePath(folder, key->m_dwRootKind, root, key->m_byPreferredQuality));
}

bool CResPictureWordAssociation::CopyMediaFiles(const char* destination, DWORD resourceId,
                                                const CxArray<BYTE>& qualities, const char* source)
{
    FileCopies copies;
    // Each quality is passed both as the first quality searched and as the target folder. Media
    // found nowhere is skipped because the result is discarded.
    for (DWORD q = 0; q < qualities.GetSize(); ++q)
        static_cast<void>(PlanMediaFile(m_Media, destination, resourceId, qualities[q], qualities[q], source, copies));
    // Copying starts only after every quality has been planned.
    return CopyPlannedFiles(copies);
}

bool CResPictureWordAssociation::CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                              DWORD resourceId)
{
    CCheckReport check(report);
    // Media id 0 counts as no media: one line is added and the check fails without checking any
    // quality.
    if (m_Media.m_dwMediaId == 0) {
        check.AddFormat("\t\tMedia not found for Item n\xB0%d!\n", int(resourceId));
        return false;
    }
    // One line is added per quality missing the file; a file absent everywhere with 3 qualities
    // gives 3 lines.
    for (DWORD q = 0; q < qualities.GetSize(); ++q)
        static_cast<void>(CheckMediaFile(m_Media, folder, qualities[q], "\t\tFile not found : %s\n", check));
    return check.Passed();
}
