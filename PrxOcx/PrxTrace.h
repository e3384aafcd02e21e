// The control's traces, through the bound trace library: nothing is built or
// written while tracing is off. Levels: 0 information, 1 warning, 2 error.
#pragma once

#include "CString.h"

// The format follows the system's conventions (CString::Format).
void PrxTrace(int level, const char* source, int line, const char* format, ...);
// The text as it stands, without formatting.
void PrxTraceText(int level, const char* source, int line, const char* text);
