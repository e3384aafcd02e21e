/*
 * Base of the resources. Serialize writes or checks a magic DWORD, then the version, then the
 * tags, and a wrong magic on load throws a CFileException (invalidFile). ResolveMediaPaths does
 * nothing, Reserved and CopyMediaFiles return true, and CheckContent takes its answer from a
 * CCheckReport built on report.
 */
#include "CResource.h"

#include "CCheckReport.h"
#include "CException.h"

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
        if (magic != MAGIC) throw CFileException(CFileException::invalidFile, -1, nullptr);
        ar >> m_dwVersion;
    }
    m_Tags.Serialize(ar);
}

void CResource::ResolveMediaPaths(const CDisciplineKey*, const CString&, const CString&) {}

bool CResource::Reserved(const void*) { return true; }

bool CResource::CopyMediaFiles(const char*, DWORD, const CxArray<BYTE>&, const char*) { return true; }

bool CResource::CheckContent(const CString&, const CxArray<BYTE>&, CString* report, DWORD)
{
    return CCheckReport(report).Passed();
}
