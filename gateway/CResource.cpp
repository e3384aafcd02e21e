/*
 * Base of every resource. Serialize handles the shared head (magic, version, tags), and the
 * virtual media and check methods succeed by default. Derived types plan copies as source and
 * target pairs, then run them with CopyPlannedFiles, which makes target folders and records a
 * failure cause for the first failing step. CheckMediaFile locates a media reference and reports a
 * missing file.
 */
#include "CResource.h"

#include "CCheckReport.h"
#include "CException.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResource, CObject)

CResource::CResource() = default;

CResource::~CResource() = default;

void CResource::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << MAGIC << m_dwVersion;
    } else {
        DWORD magic;
        ar >> magic;
        // The throw comes before the version and tags are read, so the object keeps its earlier
        // values for them.
        if (magic != MAGIC) throw CFileException(CFileException::invalidFile, -1, nullptr);
        ar >> m_dwVersion;
    }
    m_Tags.Serialize(ar);
}

// These defaults serve resources without media: nothing to resolve, reserve or copy, and each call
// reports success.
void CResource::ResolveMediaPaths(const CDisciplineKey*, const CString&, const CString&) {}

bool CResource::Reserved(const void*) { return true; }

bool CResource::CopyMediaFiles(const char*, DWORD, const CxArray<BYTE>&, const char*) { return true; }

bool CResource::CheckContent(const CString&, const CxArray<BYTE>&, CString* report, DWORD)
{
    return CCheckReport(report).Passed();
}

bool CResource::CopyPlannedFiles(const FileCopies& copies)
{
    // The failure cause names the file: the folder not made, or the copy's
    // source and target.
    for (const auto& [from, to] : copies) {
        const CString folder = GetFileDir(to);
        if (!DirectoryExists(folder) && !CreateDirectoryPath(folder)) {
            // The code is saved before building the message and restored afterwards, so callers
            // still see the failing call's code.
            const DWORD code = GetLastError();
            SetFailureCause(folder, "cannot make the folder: " + DescribeSystemError(code));
            SetLastError(code);
            return false;
        }
        // Cleared so that a cause recorded during CopyFile can be told apart from a stale one.
        ClearFailureCause();
        if (!CopyFile(from, to, FALSE)) {
            const DWORD code = GetLastError();
            // A source that is no file is named with its kind.
            const FailureCause kind = GetFailureCause();
            // A cause recorded for this same source keeps its reason; otherwise the system error
            // text is used.
            const std::string why = !kind.IsEmpty() && kind.file == from ? kind.reason : DescribeSystemError(code);
            SetFailureCause(from, "cannot copy it to " + to.str() + ": " + why);
            SetLastError(code);
            return false;
        }
    }
    return true;
}

bool CResource::PlanMediaFile(const CMediaRef& media, const char* destination, DWORD resourceId, BYTE quality,
                              BYTE destinationQuality, const char* source, FileCopies& copies) const
{
    return PlanMediaFileInto(media, destination, resourceId, quality, GetTypeId(), destinationQuality, source, copies);
}

bool CResource::PlanMediaFileInto(const CMediaRef& media, const char* destination, DWORD resourceId, BYTE quality,
                                  DWORD destinationType, BYTE destinationQuality, const char* source,
                                  FileCopies& copies)
{
    CMediaRef located(media);
    // When ResolvePath fails, nothing is planned and false is returned.
    if (!located.ResolvePath(source, CDisciplineKey::ROOT_UNC, source, quality)) return false;
    const CString& path = located.m_strPath;
    CString to;
    // Only the resolved file name is kept. For example, destination "D\", course 12, type 1003,
    // quality 2 and a path ending "\p0000045.swf" give "D\C0012\r0001003\Q2\p0000045.swf".
    to.Format("%sC%04d\\r%07d\\Q%d\\%s", destination, int(GetCourseNumber(resourceId)), int(destinationType),
              int(destinationQuality), path.Mid(path.ReverseFind('\\') + 1).c_str());
    copies.emplace_back(path, to);
    return true;
}

bool CResource::CheckMediaFile(const CMediaRef& media, const CString& folder, BYTE quality, const char* lineFormat,
                               CCheckReport& report)
{
    CMediaRef located(media);
    if (located.ResolvePath(folder, CDisciplineKey::ROOT_UNC, folder, quality)) {
        if (!FileExists(located.m_strPath)) report.AddFormat(lineFormat, located.m_strPath.c_str());
        // True means the reference was located, even when no file exists at the located path.
        return true;
    }
    // Missing from every quality folder: listed under the quality asked for,
    // a video under Q3, the one folder it is copied into.
    if (media.NamesFile())
        report.AddFormat(lineFormat,
                         media.GetExpectedPath(folder, media.m_byKind == CMediaRef::KIND_VIDEO ? 3 : quality).c_str());
    return false;
}
