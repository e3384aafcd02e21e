/*
 * Keeps the installed trace sink in one process-wide slot and forwards the RerorovidTrace calls to
 * it. SetTraceSink swaps the sink through the slot. GetTraceSink holds the current sink in a
 * CTraceSinkCall, whose destructor releases it, so a sink cannot be taken away while a call on it
 * runs. Each trace function returns at once for a null harness, then holds the sink for that one
 * call only.
 */
#include "CTraceSink.h"

#include <cstdarg>
#include <string>

#include "CallSlot.h"
#include "Formatter.h"

namespace {
// Never destroyed: traces may come from static objects' destructors.
CallSlot& Slot()
{
    // C++ initialises this static only once, even when several first calls race.
    static CallSlot* slot = new CallSlot;
    return *slot;
}
}  // namespace

CTraceSink* SetTraceSink(CTraceSink* sink) { return static_cast<CTraceSink*>(Slot().Install(sink)); }

// Ends the hold that GetTraceSink took, so a SetTraceSink waiting on this sink may return.
CTraceSinkCall::~CTraceSinkCall() { Slot().Release(m_Sink); }

CTraceSinkCall GetTraceSink() { return CTraceSinkCall(static_cast<CTraceSink*>(Slot().Hold())); }

namespace RerorovidTrace {

void Trace(const CProbebenchInt* harness, const char* text)
{
    if (!harness) return;
    const CTraceSinkCall sink = GetTraceSink();
    if (sink) sink->Trace(text);
}

void TraceFormat(const CProbebenchInt* harness, const char* format, ...)
{
    if (!harness) return;
    const CTraceSinkCall sink = GetTraceSink();
    // With no sink installed, the text is never formatted.
    if (!sink) return;
    std::string text;
    va_list args;
    va_start(args, format);
    FormatInto(text, format, args);
    va_end(args);
    sink->TraceFormat(text.c_str());
}

void TraceWork(const CProbebenchInt* harness, DWORD item, DWORD form1, DWORD form2, CCompetence::TYPE type,
               CTime exposure, CTime test, CCompetence::TST_RESULT result)
{
    if (!harness) return;
    const CTraceSinkCall sink = GetTraceSink();
    if (sink) sink->TraceWork(item, form1, form2, type, exposure, test, result);
}

void TraceExpectedWork(const CProbebenchInt* harness, DWORD item, DWORD form1, DWORD form2,
                       CActCompetences::LEARNING_MODE mode, WORD level, DWORD code, CCompetence::TYPE type)
{
    if (!harness) return;
    const CTraceSinkCall sink = GetTraceSink();
    if (sink) sink->TraceExpectedWork(item, form1, form2, mode, level, code, type);
}

void ResetTraceList(const CProbebenchInt* harness)
{
    if (!harness) return;
    const CTraceSinkCall sink = GetTraceSink();
    if (sink) sink->ResetTraceList();
}

void ResetWorkTraces(const CProbebenchInt* harness)
{
    if (!harness) return;
    const CTraceSinkCall sink = GetTraceSink();
    if (sink) sink->ResetWorkTraces();
}

void ResetExpectedWorkTraces(const CProbebenchInt* harness)
{
    if (!harness) return;
    const CTraceSinkCall sink = GetTraceSink();
    if (sink) sink->ResetExpectedWorkTraces();
}

}  // namespace RerorovidTrace
