// Where the learner model and the lesson data send their traces: the harness
// installs a sink; without one, tracing does nothing.
#pragma once

#include "CCompetence.h"
#include "CTime.h"
#include "Types.h"

// The harness. Objects hold a pointer to it; a non-null pointer says that
// tracing is wanted.
class CProbebenchInt;

class CTraceSink {
public:
    virtual ~CTraceSink() = default;
    // One line of trace.
    virtual void Trace(const char* text) = 0;
    // One formatted line, already formatted whole.
    virtual void TraceFormat(const char* text) = 0;
    // One row of the list of profile updates done.
    virtual void TraceWork(DWORD item, DWORD form1, DWORD form2, CCompetence::TYPE type, CTime exposure,
                           CTime test, CCompetence::TST_RESULT result) = 0;
};

// Installs the sink (null removes it); the harness calls it once before any
// trace is sent. Returns the sink that was installed before.
CTraceSink* SetTraceSink(CTraceSink* sink);
CTraceSink* GetTraceSink();

// The trace calls of the learner model and the lesson data: each reaches the
// sink only when harness is not null and a sink is installed.
namespace RerorovidTrace {
void Trace(const CProbebenchInt* harness, const char* text);
// Formats with the system's formatter (%ld takes 32 bits).
void TraceFormat(const CProbebenchInt* harness, const char* format, ...);
void TraceWork(const CProbebenchInt* harness, DWORD item, DWORD form1, DWORD form2, CCompetence::TYPE type,
               CTime exposure, CTime test, CCompetence::TST_RESULT result);
}  // namespace RerorovidTrace
