/*
 * Handles the phonetics resource. It archives the group byte, rule name and words after the common
 * head. It also handles the type-1005 media items of each word and the Flash videos that tags
 * name. Copying plans every file into one list and writes nothing unless all sources exist.
 * Checking reports missing type-1005 files and per-quality videos through CCheckReport.
 * FlashVideoFile builds the video paths for both copying and checking.
 */
#include "CResPhonetics.h"

#include "CCheckReport.h"
#include "CResMedia1005.h"
#include "FileAndSystemUtilities.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResPhonetics, CResource)

namespace {

// A tag of this kind with first value kFlashVideoType names a video by its second value.
constexpr WORD kLinkKind = 3;
constexpr DWORD kFlashVideoType = 1004;
constexpr int kNoQuality = -1;  // the type's folder itself, no "Q%d\" (quality 0 is "Q0\")

// "C%04d\r%07d\" of the type-1004 video's course, then "Q%d\" of the
// quality unless it is kNoQuality, then the file name.
CString FlashVideoFile(DWORD course, const char* nameFormat, int quality, DWORD number)
{
    CString folder, name;
    folder.Format("C%04d\\r%07d\\", int(course), int(kFlashVideoType));
    if (quality != kNoQuality) {
        CString q;
        q.Format("Q%d\\", quality);
        folder += q;
    }
    name.Format(nameFormat, int(number));
    return folder + name;
}

}  // namespace

CResPhonetics::CResPhonetics() = default;

CResPhonetics::~CResPhonetics() = default;

void CResPhonetics::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_byGroup;
    else ar >> m_byGroup;
    m_RuleName.Serialize(ar);
    m_Words.Serialize(ar);
}

void CResPhonetics::ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root)
{
    // Without a key nothing is resolved; otherwise every media item of every word resolves in
    // order.
    if (!key) return;
    for (DWORD w = 0; w < m_Words.GetCount(); ++w) {
        const CPartMediaList& media = m_Words.GetAt(w)->m_Media;
        for (DWORD m = 0; m < media.GetCount(); ++m) media.GetAt(m)->ResolveMediaPaths(key, folder, root);
    }
}

bool CResPhonetics::CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                   const char* source)
{
    // With no word there is nothing to copy, and the result is false before any file is planned.
    if (m_Words.IsEmpty()) return false;
    FileCopies copies;
    for (DWORD w = 0; w < m_Words.GetCount(); ++w) {
        const CPartMediaList& media = m_Words.GetAt(w)->m_Media;
        for (DWORD m = 0; m < media.GetCount(); ++m)
            if (!PlanMedia1005File(media.GetAt(m)->m_dwReference, destination, source, qualities, copies)) return false;
    }
    const CString from(source), to(destination);
    // Plans one path relative to both roots. A missing source leaves ERROR_FILE_NOT_FOUND as the
    // last error and makes the whole copy return false.
    const auto plan = [&](const CString& rel) {
        if (!FileExists(from + rel)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        copies.emplace_back(from + rel, to + rel);
        return true;
    };
    // Every video sits under the type-1004 folder of the course of resourceId.
    const DWORD course = GetCourseNumber(resourceId);
    for (DWORD t = 0; t < m_Tags.GetSize(); ++t) {
        const CxWTag& tag = m_Tags[t];
        // Only kind-3 tags whose first value is 1004 name a video; all other tags are skipped.
        if (tag.GetKind() != kLinkKind || tag.GetFirstValue() != kFlashVideoType) continue;
        // The video's resource file lies in the type's folder itself, without a quality; its .swf
        // is then planned once per quality.
        if (!plan(FlashVideoFile(course, "r%07d.ars", kNoQuality, tag.GetSecondValue()))) return false;
        for (DWORD q = 0; q < qualities.GetSize(); ++q)
            if (!plan(FlashVideoFile(course, "v%07d.swf", qualities[q], tag.GetSecondValue()))) return false;
    }
    // This is reached only when every planned source exists.
    return CopyPlannedFiles(copies);
}

bool CResPhonetics::CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                 DWORD resourceId)
{
    CCheckReport check(report);
    // With no word, one line is added and the check fails, and the video tags are skipped as well.
    if (m_Words.IsEmpty()) {
        check.AddFormat("\t\tNo words found for Item n\xB0%d!\n", int(resourceId));
        return false;
    }
    CString line;
    for (DWORD w = 0; w < m_Words.GetCount(); ++w) {
        const CPartMediaList& media = m_Words.GetAt(w)->m_Media;
        for (DWORD m = 0; m < media.GetCount(); ++m)
            if (!CheckMedia1005File(folder, media.GetAt(m)->m_dwReference, &line)) check.Add(line);
    }
    const DWORD course = GetCourseNumber(resourceId);
    for (DWORD t = 0; t < m_Tags.GetSize(); ++t) {
        const CxWTag& tag = m_Tags[t];
        if (tag.GetKind() != kLinkKind || tag.GetFirstValue() != kFlashVideoType) continue;
        for (DWORD q = 0; q < qualities.GetSize(); ++q) {
            const CString path = folder + FlashVideoFile(course, "v%07d.swf", qualities[q], tag.GetSecondValue());
            // Each quality whose .swf is missing adds its own line, with the full path.
            if (!FileExists(path)) check.AddFormat("\t\tFile not found: %s!\n", path.c_str());
        }
    }
    return check.Passed();
}
