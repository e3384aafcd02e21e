// The library's load: its application object, which installs the trace sink
// through which Rerorovid reaches the facade.
#include "CProbebenchApp.h"
#include "CProbebenchInt.h"
#include "CTraceSink.h"

namespace {

// Rerorovid's trace calls, forwarded to the facade.
class ProbebenchSink : public CTraceSink {
public:
    void Trace(const char* text) override { CProbebenchInt::Trace(text); }
    void TraceFormat(const char* text) override { CProbebenchInt::Trace(text); }
    void TraceWork(DWORD id1, DWORD id2, DWORD id3, CCompetence::TYPE type, CTime exposure, CTime test,
                   CCompetence::TST_RESULT result) override
    {
        CProbebenchInt::TraceWork(id1, id2, id3, type, exposure, test, result);
    }
    void TraceExpectedWork(DWORD id1, DWORD id2, DWORD id3, CActCompetences::LEARNING_MODE mode, WORD level,
                           DWORD code, CCompetence::TYPE type) override
    {
        CProbebenchInt::TraceExpectedWork(id1, id2, id3, mode, level, code, type);
    }
    void ResetTraceList() override { CProbebenchInt::ResetTraceList(); }
    void ResetWorkTraces() override { CProbebenchInt::ResetWorkTraces(); }
    void ResetExpectedWorkTraces() override { CProbebenchInt::ResetExpectedWorkTraces(); }
};

ProbebenchSink g_sink;
CProbebenchApp theApp(&g_sink);

}  // namespace

CProbebenchApp& ProbebenchApp() { return theApp; }
