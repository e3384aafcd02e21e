// The checker program: registers the .xfl document type at each start, then
// opens the window on a list, or with --verify or --correct checks a list
// with no window for scripts.
#pragma once

#include <functional>
#include <string>

#include "CString.h"
#include "Types.h"

// The document type of an extension in the registry store: the same steps
// as RegisterFileType. True when written.
bool RegisterXflFileType(const char* extension, const char* program, const char* typeName, bool force,
                         LONG iconIndex);

// Progress of a verification, for a person waiting: a line at most every
// interval ("Listcheck: 120 of 5000 files, 35 MB, 48 MB/s"), the first
// after one interval, none when print is empty.
struct ListcheckProgress {
    std::function<void(const std::string& line)> print;
    unsigned intervalMs = 1000;
};

class CListcheckApp {
public:
    // What the command line asks for.
    struct CommandLine {
        enum Mode { window, verify, correct, usage } mode = window;
        CString fileName;  // Windows-style; empty: none
        std::string given; // the list as the command line gave it
    };
    static CommandLine ParseCommandLine(int argc, const char* const* argv);

    // Runs the window on a list (the file name may be empty); its exit status.
    using WindowRunner = std::function<int(const CString& fileName)>;

    // Registers the document type for this program, then runs what the
    // command line asks for; the exit status. runWindow may be empty where
    // no window can be shown.
    static int InitInstance(int argc, const char* const* argv, const WindowRunner& runWindow);

    using Progress = ListcheckProgress;


    // --verify (correct false) or --correct on list: appends the information
    // text, the log and the result text (and with correct the state of each
    // file found in error) to out, in UTF-8; the files are named as Linux
    // paths, the list's folder as given (given: the list as the command line
    // named it; empty: the list's Linux path). The log file is removed once printed.
    // 0 when no error is left, 1 with errors, 2 when the list does not load, 3
    // when the corrected list cannot be saved (nothing of the correction is
    // printed; for 2 and 3 the thread's failure cause says why). A corrected
    // list saved whose folder could not be flushed to disk is saved: 0 or 1,
    // with the failure cause naming it (a warning); else the cause is empty.
    static int RunCommand(bool correct, const CString& list, std::string& out, const std::string& given = {},
                          const Progress& progress = {});
};
