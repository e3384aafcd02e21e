#include "CProbebenchApp.h"

#include "CDiagnosisInt.h"
#include "CDiagnosisParmsDlg.h"
#include "CNotifier.h"
#include "CProbebenchInt.h"
#include "CTraceSink.h"
#include "ProbebenchTemplates.h"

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
CProbebenchApp theApp;

}  // namespace

CProbebenchApp::CProbebenchApp()
    : m_TraceDlg(nullptr, &m_NavBar, 1000, IDC_TRACE_LIST), m_pSink(&g_sink), m_pPreviousSink(SetTraceSink(&g_sink))
{
}

CProbebenchApp::~CProbebenchApp()
{
    // Put back what was there unless another sink came meanwhile.
    CTraceSink* const current = SetTraceSink(m_pPreviousSink);
    if (current != m_pSink) (void)SetTraceSink(current);
}

void CProbebenchApp::EditParameters()
{
    CDiagnosisInt* const engine = m_pEngine;
    CDiagnosisParms* parms = engine ? engine->GetDiagParameters() : nullptr;
    if (!parms) return;
    CDiagnosisParmsDlg dialog(parms, nullptr);
    if (dialog.DoModal() != IDOK || m_pEngine != engine) return;
    GetNotifier().BeginWaitCursor();
    const bool updated = engine->UpdateDiagParameters();
    GetNotifier().EndWaitCursor();
    // The dialog has said so already when its own save failed.
    if (!updated && dialog.Saved()) (void)AfxMessageBox("Cannot save the parameters.", MB_OK | MB_ICONERROR);
}

CProbebenchApp& ProbebenchApp() { return theApp; }
