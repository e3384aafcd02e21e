/*
 * Builds a resource's file path under folder from its course number, type id and resource number.
 */
#include "ResourceId.h"

CString GetResourceFilePath(const CString& folder, DWORD typeId, DWORD resourceId)
{
    CString name;
    name.Format("C%04d\\r%07d\\r%07d.ars", static_cast<int>(GetCourseNumber(resourceId)), static_cast<int>(typeId),
                static_cast<int>(GetResourceNumber(resourceId)));
    return folder + name;
}
