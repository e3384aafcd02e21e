// Window handles and the process's registered window messages.
#pragma once

#include "Export.h"

#include "Types.h"

struct HWND__;
using HWND = HWND__*;

// The message number of name, the same for every call with that name (letter
// case ignored) in the process: 0xC000 to 0xFFFF in the order of first
// registration. 0 with ERROR_INVALID_PARAMETER for a null or empty name, with
// ERROR_NOT_ENOUGH_MEMORY once the 16384 numbers are taken.
VELMORA_EXPORT UINT RegisterWindowMessage(const char* name);
