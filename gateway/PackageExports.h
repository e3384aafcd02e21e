// The package readers the package export uses. The caller holds the state's
// lock (every export holds it for its whole call). Both answer false for an
// unknown discipline, one without a database, a table that cannot be read or
// has no row, and a row that cannot be read (the records made so far stay).
#pragma once

#include "CPackageList.h"
#include "CPackageResourceList.h"
#include "CPackageTranslationList.h"
#include "CoursebaseState.h"
#include "CxArray.h"
#include "Types.h"

// cgGetPackages and cgGetPackageTranslations, for a caller that holds the lock.
[[nodiscard]] bool ReadPackages(CCoursebaseState& state, DWORD id, CPackageList* packages) REQUIRES(state.m_lock);
[[nodiscard]] bool ReadPackageTranslations(CCoursebaseState& state, DWORD id, CPackageTranslationList* translations)
    REQUIRES(state.m_lock);
// Appends a record per row of t_PackagesResources whose package is listed;
// false at once for an empty list.
[[nodiscard]] bool ReadPackageResources(CCoursebaseState& state, DWORD id, const CxArray<DWORD>* packages,
                                        CPackageResourceList* resources) REQUIRES(state.m_lock);
// Counts a generation of the listed packages in t_Packages: f_Version + 1,
// f_DateLastGeneration now.
[[nodiscard]] bool BumpPackageVersions(CCoursebaseState& state, DWORD id, const CxArray<DWORD>* packages)
    REQUIRES(state.m_lock);
