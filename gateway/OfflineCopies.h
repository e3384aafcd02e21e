// The offline copies of a package's resources of one type (dictations, media
// lists): for every discipline section of root's Content.ini, each number of
// the type's info file, found in any course folder of the section's Local
// root, is loaded into resource, resolved for the UNC root with quality 3
// (referenced items taken in place) and saved whole beside its file with the
// extension "arh" (clearPaths: the file cgGetResource prefers) or "aro".
#pragma once

#include "CResPlainInfos.h"
#include "CResource.h"
#include "CString.h"

// root ends with a backslash. A section whose Local root lies outside root is
// skipped. False when Content.ini cannot be read, and when a section is
// skipped, an info file does not load, a number is found nowhere or does not
// load, or a copy cannot be saved (the last error tells the last of these);
// the rest is still done. infos and resource are the type's working objects.
[[nodiscard]] bool WriteOfflineCopies(const CString& root, bool clearPaths, CResPlainInfos& infos, CResource& resource);
