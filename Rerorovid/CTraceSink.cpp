/*
 * Holds one process-wide trace sink in an atomic pointer and forwards each RerorovidTrace call to
 * it. Every forwarding function loads the pointer once and calls the sink only when both the
 * harness pointer and the sink are non-null; the harness is only tested, never used. SetTraceSink
 * hands back the previous sink without deleting it, so the installer keeps ownership.
 */
#include "CTraceSink.h"

#include <atomic>
#include <cstdarg>
#include <string>

#include "Formatter.h"

namespace {
std::atomic<CTraceSink*> g_Sink{nullptr};
}

CTraceSink* SetTraceSink(CTraceSink* sink) { return g_Sink.exchange(sink); }

CTraceSink* GetTraceSink() { return g_Sink.load(); }

namespace RerorovidTrace {

void Trace(const CProbebenchInt* harness, const char* text)
{
    // One load into a local: a sink swapped by another thread between the test and the call is
    // still the one called, never null.
    CTraceSink* sink = g_Sink.load();
    if (harness && sink) sink->Trace(text);
}

void TraceFormat(const CProbebenchInt* harness, const char* format, ...)
{
    CTraceSink* sink = g_Sink.load();
    // Returns before formatting, so a disabled trace costs no formatting.
    if (!harness || !sink) return;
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
    CTraceSink* sink = g_Sink.load();
    if (harness && sink) sink->TraceWork(item, form1, form2, type, exposure, test, result);
}

void TraceExpectedWork(const CProbebenchInt* harness, DWORD item, DWORD form1, DWORD form2,
                       CActCompetences::LEARNING_MODE mode, WORD level, DWORD code, CCompetence::TYPE type)
{
    CTraceSink* sink = g_Sink.load();
    if (harness && sink) sink->TraceExpectedWork(item, form1, form2, mode, level, code, type);
}

void ResetTraceList(const CProbebenchInt* harness)
{
    CTraceSink* sink = g_Sink.load();
    if (harness && sink) sink->ResetTraceList();
}

void ResetWorkTraces(const CProbebenchInt* harness)
{
    CTraceSink* sink = g_Sink.load();
    if (harness && sink) sink->ResetWorkTraces();
}

void ResetExpectedWorkTraces(const CProbebenchInt* harness)
{
    CTraceSink* sink = g_Sink.load();
    if (harness && sink) sink->ResetExpectedWorkTraces();
}

}  // namespace RerorovidTrace
