// What a value may hold to enter an SMTP or POP3 command line.
#pragma once

#include "CString.h"

// False when value holds CR, LF or NUL, or one of the bytes of alsoRefused.
bool IsCommandValueSafe(const CString& value, const char* alsoRefused = "");
