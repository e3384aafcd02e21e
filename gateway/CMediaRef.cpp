/*
 * Archives a media reference (kind, type, media id) and turns it into a file path. ResolvePath
 * checks the Local folder one quality folder at a time and, on a hit, rebuilds the same relative
 * path under the caller's root with that root's separator, storing it in m_strPath.
 * GetExpectedPath only formats the Local path for one quality and never touches the disk. Both
 * take the file name and candidate extensions from NameAndExtensions.
 */
#include "CMediaRef.h"

#include "CStringArray.h"
#include "FileAndSystemUtilities.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CMediaRef, CObject)

namespace {

// Sets the thread's last error and returns false, so each refusal reports its reason in one
// statement.
bool Refuse(DWORD error)
{
    SetLastError(error);
    return false;
}

// The file name of the kind ("s%07d", "p%07d", "v%07d") and its extensions in
// the order they are tried; false for an unknown kind.
bool NameAndExtensions(BYTE kind, DWORD mediaId, CString& name, CStringArray& extensions)
{
    // Only the number GetResourceNumber takes from the media id goes into the name; the course
    // number goes into the folder instead.
    const int number = static_cast<int>(GetResourceNumber(mediaId));
    switch (kind) {
    case CMediaRef::KIND_SOUND:
        name.Format("s%07d", number);
        extensions.Add(".swf");
        return true;
    case CMediaRef::KIND_PICTURE:
        name.Format("p%07d", number);
        extensions.Add(".swf");
        return true;
    case CMediaRef::KIND_VIDEO:
        name.Format("v%07d", number);
        extensions.Add(".mpg");
        extensions.Add(".avi");
        extensions.Add(".swf");
        return true;
    default:
        return false;
    }
}

}  // namespace

CMediaRef::~CMediaRef() = default;

void CMediaRef::Serialize(CArchive& ar)
{
    // Fields go in the same order both ways, 1 + 2 + 4 bytes; the resolved path is never archived.
    if (ar.IsStoring()) ar << m_byKind << m_wType << m_dwMediaId;
    else ar >> m_byKind >> m_wType >> m_dwMediaId;
}

bool CMediaRef::ResolvePath(const CString& folder, DWORD rootKind, const CString& root, BYTE preferredQuality)
{
    const char* separator;
    // Only root kinds 1 and 2 get a separator, so the Local kind 0 is refused here.
    if (rootKind == 1) separator = "/";
    else if (rootKind == 2) separator = "\\";
    else return Refuse(ERROR_INVALID_PARAMETER);
    if (m_wType == 0) return Refuse(ERROR_INVALID_PARAMETER);

    const int course = static_cast<int>(GetCourseNumber(m_dwMediaId));
    CString prefix, local, name;
    // prefix is built for the caller's root with the chosen separator, local for the disk folder
    // with backslashes; e.g. root "R", course 5, type 1005, kind 1 gives prefix
    // "RC0005/r0001005/".
    prefix.Format("%sC%04d%sr%07d%s", root.c_str(), course, separator, int(m_wType), separator);
    local.Format("%sC%04d\\r%07d\\", folder.c_str(), course, int(m_wType));

    CStringArray extensions;
    if (!NameAndExtensions(m_byKind, m_dwMediaId, name, extensions)) return Refuse(ERROR_INVALID_PARAMETER);

    static const int kOrders[3][3] = {{1, 2, 3}, {2, 3, 1}, {3, 2, 1}};
    // Preferred 2 picks row 1 and 3 picks row 2; 0, 1 and anything above 3 fall back to row 0.
    const int* order = kOrders[preferredQuality == 2 ? 1 : preferredQuality == 3 ? 2 : 0];
    for (int i = 0; i < 3; ++i) {
        const int q = order[i];
        CString base;
        base.Format("%sQ%d\\%s", local.c_str(), q, name.c_str());
        const CString found = FindFileWithSuffix(base, extensions);
        if (found.IsEmpty()) continue;
        // The matched extension is the tail of found past base's length; e.g. base ending
        // "v0000042" and found ending "v0000042.avi" give ".avi".
        const CString extension = found.Right(found.GetLength() - base.GetLength());
        m_strPath.Format("%sQ%d%s%s%s", prefix.c_str(), q, separator, name.c_str(), extension.c_str());
        return true;
    }
    // Reached only when the search came back empty for all three quality folders.
    return Refuse(ERROR_FILE_NOT_FOUND);
}

bool CMediaRef::NamesFile() const
{
    // GetExpectedPath checks this first, so it never formats a folder for type 0 or an unknown
    // kind.
    return m_dwMediaId != 0 && m_wType != 0 && m_byKind >= KIND_SOUND && m_byKind <= KIND_VIDEO;
}

CString CMediaRef::GetExpectedPath(const CString& folder, BYTE quality) const
{
    CString name, path;
    CStringArray extensions;
    // Returns an empty path on refusal. Only the kind's first extension is used, so a video always
    // gets ".mpg" here even when ResolvePath would find ".avi" or ".swf".
    if (!NamesFile() || !NameAndExtensions(m_byKind, m_dwMediaId, name, extensions)) return path;
    path.Format("%sC%04d\\r%07d\\Q%d\\%s%s", folder.c_str(), int(GetCourseNumber(m_dwMediaId)), int(m_wType),
                int(quality), name.c_str(), extensions[0].c_str());
    return path;
}
