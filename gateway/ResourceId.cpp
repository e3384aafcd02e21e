/*
 * Builds a resource file's path from its id, and stores or checks the type id a resource archive
 * carries.
 */
#include "ResourceId.h"

#include "CException.h"

CString GetResourceFilePath(const CString& folder, DWORD typeId, DWORD resourceId)
{
    CString name;
    // For example, course 3, number 17 and type 2000 give C0003\r0002000\r0000017.ars.
    name.Format("C%04d\\r%07d\\r%07d.ars", static_cast<int>(GetCourseNumber(resourceId)), static_cast<int>(typeId),
                static_cast<int>(GetResourceNumber(resourceId)));
    return folder + name;
}

void SerializeTypeId(CArchive& ar, DWORD typeId)
{
    if (ar.IsStoring()) {
        ar << typeId;
        return;
    }
    DWORD stored;
    ar >> stored;
    if (stored != typeId) throw CFileException(CFileException::invalidFile, -1, nullptr);
}
