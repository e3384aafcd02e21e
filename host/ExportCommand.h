// coursehost export: exports packages of a course's discipline into a
// destination root through cgExportPackage, as the host application does,
// with the root's Content.ini the export needs.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "CString.h"
#include "Types.h"

// args: what follows "export" on the command line. Returns the exit code: 0
// exported, 1 a failure (its lines on standard error), 2 a usage error.
int ExportCommand(int argc, char** argv);
void PrintExportHelp(FILE* out = stdout);

// A discipline to list in a destination root's Content.ini.
struct ExportedDiscipline {
    DWORD id;
    DWORD param;  // the source's Param
};

// Writes root + "Content.ini" (root ends with a backslash) when it has none:
// section "Common" without roots (the root itself is every root), then a
// section per discipline with its id, Type 0 and Param. An existing one is
// kept as it is. Empty on success, else what failed and why.
std::string WriteRootContentIni(const CString& root, const std::vector<ExportedDiscipline>& disciplines);

// cgExportPackage of the open course's discipline into root (ending with a
// backslash), every quality; with progress, a line for each position the
// export reports. The export's problem lines go to problems; true when it
// reported none.
bool ExportPackages(DWORD discipline, const std::vector<DWORD>& packages, const std::vector<BYTE>& qualities,
                    const CString& root, bool progress, std::vector<std::string>* problems);

// A problem line of the export as a person reads it, UTF-8: a database named
// by its file rather than its connection text, and each Windows-style folder
// of folders (first) shown as its second, with slashes from there on.
std::string ShownProblem(const std::string& line, const std::vector<std::pair<std::string, std::string>>& folders);
