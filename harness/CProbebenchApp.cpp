/*
 * Owns the harness windows and acts as the navigation bar's owner; construction installs the trace
 * sink, and destruction puts back the one installed before.
 */
#include "CProbebenchApp.h"

#include "CDiagnosisInt.h"
#include "CDiagnosisParmsDlg.h"
#include "CNotifier.h"
#include "CTraceSink.h"
#include "ProbebenchTemplates.h"

CProbebenchApp::CProbebenchApp(CTraceSink* sink)
    : m_TraceDlg(nullptr, &m_NavBar, 1000, IDC_TRACE_LIST), m_pSink(sink), m_pPreviousSink(SetTraceSink(sink))
{
    m_NavBar.SetOwner(this);
}

CProbebenchApp::~CProbebenchApp()
{
    // Put back what was there unless another sink came meanwhile.
    CTraceSink* const current = SetTraceSink(m_pPreviousSink);
    // SetTraceSink returns what was installed; if that is not this object's sink, a later sink had
    // replaced it, so that one is reinstalled.
    if (current != m_pSink) (void)SetTraceSink(current);
}

void CProbebenchApp::EditParameters()
{
    // The engine is captured before the modal loop; if the binding changed while the dialog ran,
    // the update is skipped.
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

CWnd& CProbebenchApp::GetTestWindow(UINT command)
{
    switch (command) {
    case CDiagnosisNavBar::kExpectedUpdates: return m_ExpectedUpdates;
    case CDiagnosisNavBar::kProfileUpdates: return m_ProfileUpdates;
    // Command 3, and any other value, gives the trace window.
    default: return m_TraceDlg;
    }
}
