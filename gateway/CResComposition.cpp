/*
 * Reads and writes a composition resource and handles its media references: resolving their paths,
 * copying their files per quality and checking that they exist. Serialize runs the CResource head,
 * then the type id, the fixed fields and the nested lists, in one order for both directions.
 * CopyMediaFiles collects every planned copy first and performs them together at the end.
 */
#include "CResComposition.h"

#include "CCheckReport.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResComposition, CResource)

CResComposition::CResComposition() = default;

CResComposition::~CResComposition() = default;

void CResComposition::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    // The type id follows the base head, so these two calls must stay in this order.
    SerializeTypeId(ar, TYPE_ID);
    // The numbers and the group byte come before both texts in the file, unlike their declaration
    // order.
    if (ar.IsStoring()) ar << m_dwValue << m_wFirstNumber << m_wSecondNumber << m_byGroup;
    else ar >> m_dwValue >> m_wFirstNumber >> m_wSecondNumber >> m_byGroup;
    m_FirstText.Serialize(ar);
    m_SecondText.Serialize(ar);
    m_Texts.Serialize(ar);
    m_FirstArrays.Serialize(ar);
    m_SecondArrays.Serialize(ar);
    m_ThirdArrays.Serialize(ar);
    m_Media.Serialize(ar);
    m_TaggedText.Serialize(ar);
}

void CResComposition::ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root)
{
    // Without a discipline key, nothing is resolved and the paths stay as they were.
    if (!key) return;
    for (DWORD i = 0; i < m_Media.GetCount(); ++i)
        static_cast<void>(m_Media.GetAt(i)->ResolvePath(folder, key->m_dwRootKind, root, key->m_byPreferredQuality));
}

bool CResComposition::CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                     const char* source)
{
    // The planned copies are collected here, and no file is copied until every reference and
    // quality has been planned.
    FileCopies copies;
    for (DWORD i = 0; i < m_Media.GetCount(); ++i) {
        const CMediaRef& media = *m_Media.GetAt(i);
        const bool video = media.m_byKind == CMediaRef::KIND_VIDEO;
        for (DWORD q = 0; q < qualities.GetSize(); ++q) {
            // A video is planned into quality 3, whatever quality found it. For example, with
            // qualities {2,4}, a video found at 2 goes to Q3 and the loop stops; if it is not
            // found at 2, quality 4 is tried.
            const bool found =
                PlanMediaFile(media, destination, resourceId, qualities[q], video ? 3 : qualities[q], source, copies);
            // A video is copied once, into Q3.
            if (found && video) break;
        }
    }
    // The result is that of performing all the planned copies at once.
    return CopyPlannedFiles(copies);
}

bool CResComposition::CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report, DWORD)
{
    // check gathers the lines written to report, and its Passed decides the result.
    CCheckReport check(report);
    for (DWORD i = 0; i < m_Media.GetCount(); ++i) {
        const CMediaRef& media = *m_Media.GetAt(i);
        for (DWORD q = 0; q < qualities.GetSize(); ++q) {
            // A video stops after the first quality where it is found, or when NamesFile is true.
            // Other references are checked in every quality, with one line per miss.
            const bool found = CheckMediaFile(media, folder, qualities[q], "\t\tFile not found: %s!\n", check);
            // A video is looked for once.
            if (media.m_byKind == CMediaRef::KIND_VIDEO && (found || media.NamesFile())) break;
        }
    }
    return check.Passed();
}
