// What the two profile-update views share: the item cells of a row and the
// export of a list as tab-separated text.
#pragma once

#include "CCompetence.h"
#include "CListCtrl.h"
#include "CString.h"
#include "Types.h"

class CLessonsData;

// Columns 0 and 1 of a row: a lexical item's writings through the lesson
// data's glossary ("%s    (%d)"), a grammar point and "kwd:%d" of id2 % 100,
// nothing for a sentence type. False when the radios drop the row (lexical
// types with grammaticalOnly, grammatical ones with lexicalOnly).
bool ItemCells(const CLessonsData* lessons, bool lexicalOnly, bool grammaticalOnly, DWORD id1, DWORD id2,
               CCompetence::TYPE type, CString& cell0, CString& cell1);

// Asks the save dialog for a path (".txt" appended unless it ends so, case
// ignored) and saves the rows there whole: cells ended by TAB, the last of a
// row by LF. A failure shows "Cannot write the file: " + path and leaves the
// old file as it was; a cancelled dialog writes nothing.
void ExportListToTextFile(CListCtrl& list);
