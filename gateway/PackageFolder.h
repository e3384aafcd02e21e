// The package export behind cgExportPackage and cgExportCustomizedPackage:
// a self-contained discipline folder R + "D%03d\" built from the packages
// chosen, with its Content.mdb rows, the resources and their media, fresh
// info files, offline copies, the classification (R + "Classes"), the partial
// glossary and grammar and, when asked, the lessons' data.
#pragma once

#include "CContentDatabase.h"
#include "CPackageList.h"
#include "CPackageResourceList.h"
#include "CPackageTranslationList.h"
#include "CString.h"
#include "CoursebaseState.h"
#include "CxArray.h"
#include "Types.h"

class CWnd;

// Builds the package folder of the discipline id under root (a backslash is
// added when it has none). Deletes database on every path. P + "Content.mdb"
// is made as an empty SQLite database when missing; one that already holds a
// package table stops the export. Rows are bound as values, never spliced
// into the statements. Progress goes to progress, when given: PBM_SETRANGE
// (0, n + 16) for n package resources, then PBM_SETPOS at each fifth
// resource and at n + 1, n + 5, n + 11 and n + 16. Each problem is appended
// to errors as a line; true exactly when this call appended none. Files are
// written whole, and flushed to disk once, at the end.
[[nodiscard]] bool GeneratePackageFolder(CCoursebaseState& state, CContentDatabase* database,
                                         const CPackageList* packages, const CPackageTranslationList* translations,
                                         const CPackageResourceList* resources, const CxArray<DWORD>* packageIds,
                                         DWORD id, const CxArray<BYTE>* qualities, const char* root, CWnd* progress,
                                         CString* errors, BYTE withLessons) REQUIRES(state.m_lock);
