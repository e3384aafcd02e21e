// The files a command writes for the user (a screenshot, a printed page):
// checked before any work, and written whole beside the old file before they
// take its place, so that a run that fails leaves the old file as it was.
#pragma once

#include <string>

// Why file cannot take a command's output ("" when it can): something that
// is not a file holds its name (a folder, a FIFO, a device), or its folder is
// missing, is not a folder, or cannot be written.
std::string OutputFileProblem(const std::string& file);
// Puts bytes in place of file's content once they are written whole; ""
// when saved, else why not.
std::string SaveOutputFile(const std::string& file, const std::string& bytes);
