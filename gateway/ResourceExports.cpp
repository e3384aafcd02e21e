// The resource exports: cgGetResource, cgGetResourceInfos, cgGetMediaPath.
#include "Coursebase.h"

#include "CResource.h"
#include "CoursebaseState.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "ResourceId.h"

// Holds the coursebase state's lock throughout; false for an unknown key, a null resource, a
// failed read or anything thrown, so no exception leaves the call.
bool cgGetResource(const CDisciplineKey* key, DWORD resourceId, CResource* resource, bool withMedia)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    const CDiscipline* discipline = state.Find(key);
    if (!discipline || !resource) return false;
    try {
        // Resource files are read from the Local root whatever the key's root.
        CString path = GetResourceFilePath(discipline->m_strLocalRoot, resource->GetTypeId(), resourceId);
        // When the same path with the extension arh exists, that file is read instead of the .ars
        // one.
        const CString offline = ChangeFileExt(path, "arh");
        if (FileExists(offline)) path = offline;
        if (!SerializeFile(path, false, *resource)) return false;
        // Media paths are resolved only on request, from the Local root and the root of the key's
        // root kind.
        if (withMedia)
            resource->ResolveMediaPaths(key, discipline->m_strLocalRoot, discipline->GetRoot(key->m_dwRootKind));
        return true;
    } catch (...) {
        return false;
    }
}

CResourceInfos* cgGetResourceInfos(const CDisciplineKey* key)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    const CDiscipline* discipline = state.Find(key);
    // The discipline's own pointer is handed out, found under the lock; null for an unknown key.
    return discipline ? discipline->m_pResourceInfos : nullptr;
}

bool cgGetMediaPath(const CDisciplineKey* key, CMediaRef media, CString* path)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    const CDiscipline* discipline = state.Find(key);
    if (!discipline || !path) return false;
    try {
        // media is a by-value copy, so only its resolved path leaves, and only when ResolvePath
        // succeeds.
        if (!media.ResolvePath(discipline->m_strLocalRoot, key->m_dwRootKind, discipline->GetRoot(key->m_dwRootKind),
                               key->m_byPreferredQuality))
            return false;
        *path = media.m_strPath;
        return true;
    } catch (...) {
        return false;
    }
}
