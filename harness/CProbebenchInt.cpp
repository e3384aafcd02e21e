/*
 * Implements the static facade over the single application object: each call fetches it through
 * ProbebenchApp and acts on one of its windows or on the binding it holds. Windows are created
 * only when absent and destroyed only when present, so repeated calls do nothing more. Binding
 * sets the engine on the app, the trace window and the bar; unbinding clears all three after
 * turning the bar's buttons off.
 */
#include "CProbebenchInt.h"

#include <cstdarg>

#include "CDiagnosisInt.h"
#include "CDiagnosisParms.h"
#include "CProbebenchApp.h"

void CProbebenchInt::CreateWindows()
{
    CProbebenchApp& app = ProbebenchApp();
    if (!app.m_NavBar.m_hWnd) (void)app.m_NavBar.Create();
    if (!app.m_ExpectedUpdates.m_hWnd) (void)app.m_ExpectedUpdates.Create();
    if (!app.m_ProfileUpdates.m_hWnd) (void)app.m_ProfileUpdates.Create();
    if (!app.m_TraceDlg.m_hWnd) (void)app.m_TraceDlg.Create();
}

void CProbebenchInt::DestroyWindows()
{
    CProbebenchApp& app = ProbebenchApp();
    for (CWnd* window : std::initializer_list<CWnd*>{&app.m_NavBar, &app.m_ExpectedUpdates, &app.m_ProfileUpdates,
                                                     &app.m_TraceDlg})
        if (window->m_hWnd) (void)window->DestroyWindow();
}

void CProbebenchInt::Activate(bool show)
{
    CDiagnosisNavBar& bar = ProbebenchApp().m_NavBar;
    if (!bar.m_hWnd) return;
    // The bar is shown without being moved or resized.
    if (show)
        (void)bar.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    else
        (void)bar.ShowWindow(SW_HIDE);
}

bool CProbebenchInt::IsActive()
{
    const CDiagnosisNavBar& bar = ProbebenchApp().m_NavBar;
    return bar.m_hWnd && bar.IsWindowVisible();
}

void CProbebenchInt::NewTestInstance(CDiagnosisInt* engine, CString folder)
{
    CProbebenchApp& app = ProbebenchApp();
    app.m_pEngine = engine;
    // Plain concatenation: folder "C:\Run\" gives the trace folder "C:\Run\Diag\".
    app.m_TraceDlg.SetTestInstance(folder + "Diag\\", engine);
    app.m_NavBar.SetEngine(engine);
}

void CProbebenchInt::DeleteTestInstance(CDiagnosisInt* engine)
{
    CProbebenchApp& app = ProbebenchApp();
    // A null engine, or any engine other than the bound one, is ignored.
    if (!engine || engine != app.m_pEngine) return;
    app.m_pEngine = nullptr;
    app.m_NavBar.DisableAllButtons();
    app.m_NavBar.SetEngine(nullptr);
    app.m_TraceDlg.ForgetEngine();
}

void CProbebenchInt::SetLessonsData(const CLessonsData* lessons)
{
    CProbebenchApp& app = ProbebenchApp();
    app.m_pLessonsData = lessons;
    app.m_ProfileUpdates.SetLessonsData(lessons);
    app.m_ExpectedUpdates.SetLessonsData(lessons);
}

void CProbebenchInt::UpdateNavBarButtons(bool flag)
{
    CProbebenchApp& app = ProbebenchApp();
    if (!app.m_NavBar.m_hWnd) return;
    if (!flag && app.m_pEngine) {
        // Disabling everything first leaves the four other buttons off when the three menu buttons
        // are turned on.
        app.m_NavBar.DisableAllButtons();
        app.m_NavBar.EnableMenuButtons();
    } else {
        app.m_NavBar.DisableAllButtons();
    }
}

void CProbebenchInt::Trace(const char* text) { ProbebenchApp().m_TraceDlg.Trace(CString(text)); }

void CProbebenchInt::TraceFormat(const char* format, ...)
{
    if (!format) return;
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    Trace(text.c_str());
}

void CProbebenchInt::TraceWork(DWORD id1, DWORD id2, DWORD id3, CCompetence::TYPE type, CTime exposure, CTime test,
                               CCompetence::TST_RESULT result)
{
    CProbebenchApp& app = ProbebenchApp();
    CDiagnosisParms* parms = app.m_pEngine ? app.m_pEngine->GetDiagParameters() : nullptr;
    // Work rows are recorded only while an engine is bound and its LastWorkListActive parameter is
    // non-zero.
    if (!parms || parms->GetVal(CDiagnosisParms::LastWorkListActive) == 0) return;
    // A non-zero exposure time gives an exposure row; otherwise the test time and result give a
    // test row.
    if (exposure.GetTime() != 0)
        app.m_ProfileUpdates.AddExposureRow(id1, id2, id3, type, exposure);
    else
        app.m_ProfileUpdates.AddTestRow(id1, id2, id3, type, test, result);
}

void CProbebenchInt::TraceExpectedWork(DWORD id1, DWORD id2, DWORD id3, CActCompetences::LEARNING_MODE mode,
                                       WORD level, DWORD code, CCompetence::TYPE type)
{
    ProbebenchApp().m_ExpectedUpdates.AddRow(id1, id2, id3, mode, level, code, type);
}

void CProbebenchInt::ResetTraceList() { ProbebenchApp().m_TraceDlg.ResetList(); }

FailureCause CProbebenchInt::TraceFailure() { return ProbebenchApp().m_TraceDlg.AppendFailure(); }

bool CProbebenchInt::RestoreTraceFiles() { return ProbebenchApp().m_TraceDlg.RestoreFiles(); }

void CProbebenchInt::ResetWorkTraces() { ProbebenchApp().m_ProfileUpdates.ResetList(); }

void CProbebenchInt::ResetExpectedWorkTraces() { ProbebenchApp().m_ExpectedUpdates.ResetList(); }
