// Why the last failed operation of this thread failed, in words for a person:
// the file (as the libraries name it) and the reason. Operations that answer
// only true or false record it where they fail; a caller clears it before the
// call and reads it after a failure.
#pragma once

#include "Export.h"

#include <string>
#include <vector>

#include "CString.h"

class CException;

struct FailureCause {
    CString file;        // empty when the failure concerns no file
    std::string reason;  // empty when nothing was recorded
    bool IsEmpty() const { return reason.empty(); }
};

VELMORA_EXPORT void SetFailureCause(const CString& file, const std::string& reason);
// The file and a short reason from a platform exception; file stands in when
// the exception names none.
VELMORA_EXPORT void SetFailureCause(const CException& error, const CString& file);
// The reason for a Win32 error code in words for a person, in English: the
// errno's (strerror) the code came from when it is the last error's
// ("Is a directory" for a folder named as a file), else the errno's the code
// stands for ("No such file or directory").
VELMORA_EXPORT std::string DescribeSystemError(DWORD code);
// An errno in strerror's English words ("Input/output error"); "error N" for
// one it does not know.
VELMORA_EXPORT std::string DescribeErrno(int err);
VELMORA_EXPORT FailureCause GetFailureCause();
VELMORA_EXPORT void ClearFailureCause();

// What went wrong in work that was done all the same (a lock file that could
// not be removed, a file read only on a later attempt): not a failure, told
// by the command as a warning, "FILE WHAT". Kept per thread until taken.
VELMORA_EXPORT void NoteWarning(const CString& file, const std::string& what);
VELMORA_EXPORT std::vector<FailureCause> TakeWarnings();
