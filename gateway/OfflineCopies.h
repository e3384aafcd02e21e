// The offline copies of a package's resources of one type (dictations, media
// lists): for every discipline section of root's Content.ini, each number of
// the type's info file, found in any course folder of the section's Local
// root, is loaded into resource, resolved for the UNC root with quality 3
// (referenced items taken in place) and saved whole beside its file with the
// extension "arh" (clearPaths: the file cgGetResource prefers) or "aro".
#pragma once

#include "Export.h"

#include <string>
#include <vector>

#include "CResPlainInfos.h"
#include "CResource.h"
#include "CString.h"

// One failure of WriteOfflineCopies: the discipline of the section it met
// (0 for the root's Content.ini), the file, the reason, and whether it is
// a copy that was not saved (else a file that was not read or found).
struct OfflineProblem {
    DWORD discipline;
    CString file;
    std::string reason;
    bool copy;
};

// root ends with a backslash. A section whose Local root lies outside root is
// skipped. False when Content.ini cannot be read, and when a section is
// skipped, an info file does not load, a number is found nowhere or does not
// load, or a copy cannot be saved (the last error tells the last of these);
// the rest is still done. infos and resource are the type's working objects.
// With problems, each failure is also appended there.
[[nodiscard]] VELMORA_EXPORT bool WriteOfflineCopies(const CString& root, bool clearPaths, CResPlainInfos& infos, CResource& resource,
                                      std::vector<OfflineProblem>* problems = nullptr);
