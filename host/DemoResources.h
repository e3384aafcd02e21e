// The resources of the demo's discipline as the host loads them: an object of
// each type it knows, filled through the content gateway with media paths
// for the discipline's UNC root, then checked.
#pragma once

#include <string>

#include "CString.h"
#include "Types.h"

// For each type of the host's table (the info lists' loading order) with an
// info list in the discipline, each resource number of the list: one line
// "type T, resource N: check passed" (or "check failed:" and the report's
// lines), then a line per media file it names: what names it and its path
// (asked of cgGetMediaPath for a type that resolves none itself, type 2000)
// with courseRoot written "<course>\", or "not found". courseRoot is the
// folder the course was opened from, with its trailing backslash. Returns
// the failure's message, empty on success.
std::string PrintDisciplineResources(DWORD disciplineId, const CString& courseRoot);

// The sample folder (course/ and learner/) of the source tree the program
// was built from, found from the program's own folder, so from any working
// folder; "" when the program's file is not known.
std::string SampleFolder();
// Why the sample folder found beside the program is not used ("" when it
// may be): it, or a folder or file in it, may be written by every user or
// belongs to another user (root aside), who could change what is read.
std::string SampleFolderTrustProblem(const std::string& folder);
