// The harness's one application object, made when the library loads: it
// owns the windows and the binding, and installs the trace sink through
// which Rerorovid reaches the harness (removed when the library unloads).
#pragma once

#include "CDiagnosisNavBar.h"
#include "CExpectedProfileUpdView.h"
#include "CNavBarOwner.h"
#include "CProfileUpdatesView.h"
#include "CTraceDlg.h"

class CDiagnosisInt;
class CLessonsData;
class CTraceSink;

class CProbebenchApp : public CNavBarOwner {
public:
    // Installs sink as Rerorovid's trace sink; the one before is put back
    // when the object ends.
    explicit CProbebenchApp(CTraceSink* sink);
    ~CProbebenchApp();
    CProbebenchApp(const CProbebenchApp&) = delete;
    CProbebenchApp& operator=(const CProbebenchApp&) = delete;

    // The parameters dialog over the bound engine's set, run modally; on OK
    // the engine writes its set. Nothing without a bound engine.
    void EditParameters() override;
    // The windows of the navigation bar's test-window commands 1 to 3.
    CWnd& GetTestWindow(UINT command) override;

    const CLessonsData* m_pLessonsData = nullptr;
    CDiagnosisInt* m_pEngine = nullptr;
    CDiagnosisNavBar m_NavBar;
    CProfileUpdatesView m_ProfileUpdates;
    CExpectedProfileUpdView m_ExpectedUpdates;
    CTraceDlg m_TraceDlg;

private:
    CTraceSink* m_pSink;
    CTraceSink* m_pPreviousSink;
};

// The library's application object (ProbebenchMain.cpp).
CProbebenchApp& ProbebenchApp();
