// The part of a discipline's glossary and grammar that an exported package
// carries: the records its lessons use, their sounds, and the grammar's
// media and page files. Both writers work from the package's media-list
// items (type-40 resource ids) and the media qualities to copy, show the
// wait cursor while they run, and append each problem to errors as a line.
#pragma once

#include <set>

#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class CDiscipline;

// The lesson of a media-list item: the item itself below 4096; otherwise,
// with c = bits 11 to 19, (c / 100) x 10000 + c mod 100.
DWORD GetLessonIdOfItem(DWORD item);

// Fills a new glossary with the links of the lessons and of the from ids
// 1000 to 10000, the entries, writings, sounds, comments, translations and
// recognition data they reach and the whole cloud table; copies the sounds'
// media of each quality into destination (a folder without a trailing
// backslash) and saves the tables there with their index. A sound missing in
// a quality is only reported. False when a folder or a copy failed, or when
// the save failed (then at once).
[[nodiscard]] bool WritePartialGlossary(CDiscipline* discipline, const std::set<DWORD>* items,
                                        const CxArray<BYTE>& qualities, const char* destination, CString* errors);

// Fills a new grammar with the points that the lessons' type-2000 resources
// (key 1002) and grammar links name, their subpoints and what hangs from
// them; saves it into destination, then copies each point's media folder of
// each quality and its page file. False when the save failed (then at once,
// nothing copied) or when a copy failed (all are still tried).
[[nodiscard]] bool WritePartialGrammar(CDiscipline* discipline, const std::set<DWORD>* items,
                                       const CxArray<BYTE>& qualities, const char* destination, CString* errors);

// Copies the files of source that match "*.swf" (ignoring case; folders are
// passed over) into destination, made when missing. False when destination
// cannot be made, or when a file could not be copied (the others still are).
[[nodiscard]] bool CopySwfFolder(CString source, CString destination, CString* errors);
