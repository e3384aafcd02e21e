// The system's texts of Win32 error codes, as FormatMessage gives them from
// the system message table.
#pragma once

#include "Export.h"

#include "CString.h"
#include "Types.h"

// The text of a Win32 error code, ending with CR LF as the system's texts do;
// empty when the code has no text.
VELMORA_EXPORT CString FormatSystemMessage(DWORD code);
