/*
 * Both functions pass one trace line to the message procedure fetched from the bound trace
 * library, and return at once when none is bound, so no text is formatted.
 */
#include "PrxTrace.h"

#include <cstdarg>

#include "BindTrace.h"

void PrxTrace(int level, const char* source, int line, const char* format, ...)
{
    TraceMessageProc message = GetTraceMessage();
    if (!message) return;
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    message(level, source, line, text);
}

void PrxTraceText(int level, const char* source, int line, const char* text)
{
    TraceMessageProc message = GetTraceMessage();
    if (!message) return;
    message(level, source, line, text ? text : "");
}
