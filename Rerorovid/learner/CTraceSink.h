// Where the learner model and the lesson data send their traces: the harness
// installs a sink; without one, tracing does nothing.
#pragma once

#include "Export.h"

#include "CActCompetences.h"
#include "CCompetence.h"
#include "CTime.h"
#include "Types.h"

// The harness. Objects hold a pointer to it; a non-null pointer says that
// tracing is wanted.
class CProbebenchInt;

class VELMORA_EXPORT CTraceSink {
public:
    virtual ~CTraceSink() = default;
    // One line of trace.
    virtual void Trace(const char* text) = 0;
    // One formatted line, already formatted whole.
    virtual void TraceFormat(const char* text) = 0;
    // One row of the list of profile updates done.
    virtual void TraceWork(DWORD item, DWORD form1, DWORD form2, CCompetence::TYPE type, CTime exposure,
                           CTime test, CCompetence::TST_RESULT result) = 0;
    // One row of the list of work the engine expects: (FN, first form, second
    // form) or (grammar point, link value, link value), the mode still
    // needed, the level, the locution or link code and the competence type.
    virtual void TraceExpectedWork(DWORD, DWORD, DWORD, CActCompetences::LEARNING_MODE, WORD, DWORD,
                                   CCompetence::TYPE)
    {
    }
    // Empty the trace list, the list of work done and the expected-work list.
    virtual void ResetTraceList() {}
    virtual void ResetWorkTraces() {}
    virtual void ResetExpectedWorkTraces() {}
};

// Installs the sink (not owned; null removes it); the harness calls it once
// before any trace is sent. Returns the sink that was installed before, once
// no call on it is in flight (calls of this thread aside), so that the caller
// may then destroy it.
VELMORA_EXPORT CTraceSink* SetTraceSink(CTraceSink* sink);

// The installed sink held for one call: while it lives, SetTraceSink cannot
// take that sink away. Keep it for one call only.
class VELMORA_EXPORT CTraceSinkCall {
public:
    ~CTraceSinkCall();
    CTraceSinkCall(const CTraceSinkCall&) = delete;
    CTraceSinkCall& operator=(const CTraceSinkCall&) = delete;

    // False when no sink is installed.
    explicit operator bool() const { return m_Sink != nullptr; }
    CTraceSink* operator->() const { return m_Sink; }

private:
    friend VELMORA_EXPORT CTraceSinkCall GetTraceSink();
    explicit CTraceSinkCall(CTraceSink* held) : m_Sink(held) {}

    CTraceSink* m_Sink;
};

VELMORA_EXPORT CTraceSinkCall GetTraceSink();

// The trace calls of the learner model and the lesson data: each reaches the
// sink only when harness is not null and a sink is installed.
namespace RerorovidTrace {
VELMORA_EXPORT void Trace(const CProbebenchInt* harness, const char* text);
// Formats with the system's formatter (%ld takes 32 bits).
VELMORA_EXPORT void TraceFormat(const CProbebenchInt* harness, const char* format, ...);
VELMORA_EXPORT void TraceWork(const CProbebenchInt* harness, DWORD item, DWORD form1, DWORD form2, CCompetence::TYPE type,
               CTime exposure, CTime test, CCompetence::TST_RESULT result);
// The engine's calls on the work lists.
VELMORA_EXPORT void TraceExpectedWork(const CProbebenchInt* harness, DWORD item, DWORD form1, DWORD form2,
                       CActCompetences::LEARNING_MODE mode, WORD level, DWORD code, CCompetence::TYPE type);
VELMORA_EXPORT void ResetTraceList(const CProbebenchInt* harness);
VELMORA_EXPORT void ResetWorkTraces(const CProbebenchInt* harness);
VELMORA_EXPORT void ResetExpectedWorkTraces(const CProbebenchInt* harness);
}  // namespace RerorovidTrace
