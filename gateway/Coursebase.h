// The content gateway: the exports through which the course host reads a
// course tree. Plain names (extern "C"), C++ types; every export answers a
// failure with its result and throws nothing. Calling order: cgOpen, then
// the others, cgClose last; cgGetDisciplines needs no open course.
//
// Getters lend: the resource-info lists, glossary, grammar, lesson and
// testable data stay the discipline's and are freed by cgClose; the
// classification object is the library's, emptied by cgClose.
#pragma once

#include "Export.h"

#include "CDisciplineInfo.h"
#include "CDisciplineKey.h"
#include "CKeyedObArray.h"
#include "CMediaRef.h"
#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class CClassV6;
class CGloV6;
class CGramV6;
class CLessonsData;
class CPackageList;
class CPackageResourceList;
class CPackageTranslationList;
class CResource;
class CResourceInfos;
class CTestableData;
class CWnd;

extern "C" {

// --- Course and disciplines ------------------------------------------------------
// Reads root\Content.ini and opens each section of Type 0 (all, or those whose
// "Discipline" is id when id is not 0). A second cgOpen before cgClose adds the
// sections whose ids are not yet open. False when Content.ini cannot be read
// (nothing changed) or when no discipline is open afterwards.
[[nodiscard]] VELMORA_EXPORT bool cgOpen(const char* root, DWORD id);
// cgOpen, then connects each discipline still without one to the Content.mdb
// of its data folder. False when cgOpen fails or a connection fails: that
// discipline stays without a database, those connected before keep theirs,
// the rest stay without one.
[[nodiscard]] VELMORA_EXPORT bool cgOpen_Database(const char* root, DWORD id);
// Closes every discipline (and its database) and empties the classification object.
VELMORA_EXPORT void cgClose();
// Fills the caller's collection with one record per section of every Type,
// with its group list; false when the collection is null, Content.ini cannot
// be read or a section's r0002000.ari cannot be loaded (the records so far stay).
[[nodiscard]] VELMORA_EXPORT bool cgGetDisciplines(const char* root,
                                                  CKeyedObArray<DWORD, CDisciplineInfo>* disciplines);

// --- Resources -------------------------------------------------------------------
// Loads the resource file of the caller's object (its type, resource id) from
// the discipline's Local root, the .arh copy in place of the .ars when there
// is one; with media, resolves its media paths under the root the key chooses.
[[nodiscard]] VELMORA_EXPORT bool cgGetResource(const CDisciplineKey* key, DWORD resourceId, CResource* resource,
                                               bool withMedia);
// The discipline's resource-info lists, lent; null for an unknown discipline.
VELMORA_EXPORT CResourceInfos* cgGetResourceInfos(const CDisciplineKey* key);
// The media file's path under the root the key chooses, into *path only on
// success; false for root kind 0 (Local), whatever is on disk.
[[nodiscard]] VELMORA_EXPORT bool cgGetMediaPath(const CDisciplineKey* key, CMediaRef media, CString* path);

// --- Lesson data and content objects -----------------------------------------------
// Loads the lesson and testable data of the discipline id (0: all); true when
// every load asked for succeeded. With checkOnly, answers for the first
// matching discipline whether the level has lessons for the learner.
[[nodiscard]] VELMORA_EXPORT bool cgOpenDiagData(DWORD id, BYTE level, BYTE checkOnly);
// Empties the lesson and testable data of every discipline; true.
VELMORA_EXPORT bool cgCloseDiagData();
VELMORA_EXPORT CLessonsData* cgGetDiagLessonsData(const CDisciplineKey* key);
VELMORA_EXPORT CTestableData* cgGetDiagTestableData(const CDisciplineKey* key);
// The glossary, its sound-path format set for the key's root kind first.
VELMORA_EXPORT CGloV6* cgGetGlossary(const CDisciplineKey* key);
// The grammar, its media folder set under the key's root first.
VELMORA_EXPORT CGramV6* cgGetGrammar(const CDisciplineKey* key);
// The process-wide classification object: one pointer for the library's life.
VELMORA_EXPORT CClassV6* cgGetClassification();

// --- Packages (Content.mdb) ----------------------------------------------------------
// Append one record per row of t_Packages (t_Translations) of the
// discipline's database, in the engine's order. False for an unknown
// discipline, one without a database, a table that cannot be read or has no
// row (the collection unchanged), and a row that cannot be read (the records
// made before it stay). A text's code page is its language's (1252 for a
// number beyond the language table).
[[nodiscard]] VELMORA_EXPORT bool cgGetPackages(DWORD id, CPackageList* packages);
[[nodiscard]] VELMORA_EXPORT bool cgGetPackageTranslations(DWORD id, CPackageTranslationList* translations);

// --- Package export --------------------------------------------------------------------
// Exports the packages chosen (rows of the discipline's Content.mdb) into the
// folder root + "D%03d\" of the discipline: its Content.mdb (made when
// missing; one that already holds a package table stops the export), the
// resources with their media of the qualities asked for (Q1 to Q3), the
// info files, offline copies for the disciplines of root's Content.ini (the
// host's; never written here), the classification in root + "Classes", the
// partial glossary and grammar, and the lessons' data. Progress goes to the
// progress bar progress (none for null): PBM_SETRANGE (0, n + 16) for n
// package resources, then PBM_SETPOS. Every problem is appended to errors as
// a line; true exactly when this call appended none. Files already written
// stay when the export stops early.
[[nodiscard]] VELMORA_EXPORT bool cgExportPackage(DWORD id, const CxArray<DWORD>& packageIds,
                                                 const CxArray<BYTE>& qualities, const char* root, CWnd* progress,
                                                 CString* errors);
// The same with the caller's own package rows; nothing is read from the
// discipline's database. withLessons: also the lessons' data.
[[nodiscard]] VELMORA_EXPORT bool cgExportCustomizedPackage(CPackageList* packages,
                                                           CPackageTranslationList* translations,
                                                           CPackageResourceList* resources,
                                                           CxArray<DWORD>* packageIds, DWORD id,
                                                           CxArray<BYTE>* qualities, const char* root,
                                                           CWnd* progress, CString* errors, BYTE withLessons);

}  // extern "C"

// The data folder of the key's discipline, or the Local course root. It
// returns a CString, which C cannot: C++ linkage under the plain name.
VELMORA_EXPORT CString cgGetPathInfos(const CDisciplineKey* key) __asm__("cgGetPathInfos");
