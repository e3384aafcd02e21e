/*
 * Handles the patchwork resource. It archives the value, the group byte and the pieces after the
 * common head, then works on each piece's media reference. For each piece it resolves paths, plans
 * and copies files per quality, and checks that they exist. CopyMediaFiles gathers every copy into
 * one list and copies only at the end. CheckContent collects lines through CCheckReport and
 * returns its Passed result.
 */
#include "CResPatchWork.h"

#include "CCheckReport.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResPatchWork, CResource)

CResPatchWork::CResPatchWork() = default;

CResPatchWork::~CResPatchWork() = default;

void CResPatchWork::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_dwValue << m_byGroup;
    else ar >> m_dwValue >> m_byGroup;
    m_Pieces.Serialize(ar);
}

void CResPatchWork::ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root)
{
    if (!key) return;
    // Each piece resolves with the key's root kind and preferred quality; the result is dropped,
    // so one unresolved piece does not stop the others.
    for (DWORD i = 0; i < m_Pieces.GetCount(); ++i)
        static_cast<void>(
            m_Pieces.GetAt(i)->m_Media.ResolvePath(folder, key->m_dwRootKind, root, key->m_byPreferredQuality));
}

bool CResPatchWork::CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                   const char* source)
{
    if (m_Pieces.IsEmpty()) return false;
    FileCopies copies;
    for (DWORD i = 0; i < m_Pieces.GetCount(); ++i) {
        const CMediaRef& media = m_Pieces.GetAt(i)->m_Media;
        // The plan result is discarded, so media found in no quality is skipped. The media's own
        // type, not 20, picks the destination folder.
        for (DWORD q = 0; q < qualities.GetSize(); ++q)
            static_cast<void>(PlanMediaFileInto(media, destination, resourceId, qualities[q], media.m_wType,
                                                qualities[q], source, copies));
    }
    // Copying starts only after every piece and quality has been planned.
    return CopyPlannedFiles(copies);
}

bool CResPatchWork::CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                 DWORD resourceId)
{
    CCheckReport check(report);
    // With no piece, one line is added and the check fails without looking at any quality.
    if (m_Pieces.IsEmpty()) {
        check.AddFormat("\t\tNo media found for Item n\xB0%d!\n", int(resourceId));
        return false;
    }
    // Every piece is checked in every quality; for example, 2 pieces and 3 qualities can add up to
    // 6 lines.
    for (DWORD i = 0; i < m_Pieces.GetCount(); ++i)
        for (DWORD q = 0; q < qualities.GetSize(); ++q)
            static_cast<void>(
                CheckMediaFile(m_Pieces.GetAt(i)->m_Media, folder, qualities[q], "\t\tFile not found: %s\n", check));
    return check.Passed();
}
