#include "CResInfoList.h"

#include "CFile.h"
#include "FailureCause.h"
#include "FileSystem.h"

IMPLEMENT_DYNAMIC(CResInfoList, CObject)

CResInfoList::CResInfoList() = default;

CResInfoList::~CResInfoList() = default;

bool CResInfoList::Load(const CString& /*file*/)
{
    return false;
}

BYTE CResInfoList::GetResourceByte(DWORD /*id*/)
{
    return 1;
}

bool CResInfoList::LoadThrough(const CString& file, const std::function<void(CArchive&)>& read)
{
    CFile f;
    CFileException error;
    if (!f.Open(file, CFile::modeRead | CFile::shareDenyNone, &error)) {
        // Only a missing file is absent: one there that cannot be opened is
        // named with the reason.
        const DWORD code = GetLastError();
        if (error.m_lOsError != static_cast<LONG>(ERROR_FILE_NOT_FOUND) &&
            error.m_lOsError != static_cast<LONG>(ERROR_PATH_NOT_FOUND) && (error.m_lOsError >= 0 || !PathIsMissing(file))) {
            if (error.m_lOsError < 0) error.m_lOsError = static_cast<LONG>(code);
            SetFailureCause(error, file);
        }
        SetLastError(code);
        return false;
    }
    try {
        CArchive ar(&f, CArchive::load, 4096);
        read(ar);
        ar.Close();
        f.Close();
    } catch (const CFileException& e) {
        // A read that failed, not damage: named with the reason.
        SetFailureCause(e, file);
        f.Abort();
        return false;
    } catch (...) {
        // The platform's exceptions and any other.
        f.Abort();
        return false;
    }
    return true;
}
