// Resource ids and the path of a resource file in a course tree. A resource
// id is a DWORD: course number in the upper 12 bits, resource number in the
// lower 20; media ids are built the same way.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CString.h"
#include "Types.h"

inline constexpr DWORD GetCourseNumber(DWORD id) { return id >> 20; }
inline constexpr DWORD GetResourceNumber(DWORD id) { return id & 0xFFFFF; }
inline constexpr DWORD MakeResourceId(DWORD course, DWORD number) { return (course << 20) | (number & 0xFFFFF); }

// folder (ending with a backslash) + "C%04d\r%07d\r%07d.ars" with the course
// number, the type id and the resource number.
VELMORA_EXPORT CString GetResourceFilePath(const CString& folder, DWORD typeId, DWORD resourceId);

// The type id that every resource file holds after the head of CResource:
// stores typeId, or reads the stored one, where another value throws
// CFileException invalidFile (OS error -1, no file name) as a wrong magic does.
VELMORA_EXPORT void SerializeTypeId(CArchive& ar, DWORD typeId);
