// The outside trace library "Trace", bound once per process from the plug-in
// folder (by full path). Tracing is on only when its four entry points exist.
#pragma once

using TraceInitProc = void (*)(int, int);
using TraceCloseProc = void (*)();
// (level, source file name, line, text); level 0 is information.
using TraceMessageProc = void (*)(int, const char*, int, const char*);
using TraceShowTraceListProc = void (*)(int);

// Binds the library unless bound: TraceInit(0, argument) once all four entry
// points resolve; otherwise the library is freed and tracing stays off.
void BindTrace(int argument);
// The bound TraceMessage, null when tracing is off.
TraceMessageProc GetTraceMessage();
