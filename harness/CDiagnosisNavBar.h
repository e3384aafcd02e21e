// The navigation bar: a thin window whose caption shows the latest trace
// line and whose buttons open the harness's windows, the parameters dialog
// and the reports on the engine (the relevant-exercise counts, two exports,
// the time spent per activity type). Made hidden with every button disabled.
#pragma once

#include <initializer_list>
#include <utility>

#include "CDialog.h"
#include "CNavBarOwner.h"

class CDiagnosisInt;

class CDiagnosisNavBar : public CDialog {
public:
    // The test-window menu's commands.
    enum : UINT {
        kExpectedUpdates = 1,
        kProfileUpdates = 2,
        kTraceWindow = 3,
        kRelevantCounts = 4,
        kExportActivities = 5,
        kExportRelevantCounts = 6,
        kTimeSpent = 7,
    };

    CDiagnosisNavBar();
    ~CDiagnosisNavBar() override;

    // The harness that holds the bar (not owned); null: its commands do nothing.
    void SetOwner(CNavBarOwner* owner) { m_pOwner = owner; }
    void SetEngine(CDiagnosisInt* engine) { m_pEngine = engine; }
    CDiagnosisInt* GetEngine() const { return m_pEngine; }
    // When the window exists.
    void DisableAllButtons();
    // 611, 613 and 609, when the window exists.
    void EnableMenuButtons();
    // The relevant-exercise-counts window, made with the bar.
    CDialog& GetRelevantCountsWindow() { return m_RelevantCounts; }

    // The buttons with a menu: the menu at the button's lower-left corner.
    void OnTestWindows();
    void OnStudentInfo();
    // The owner's parameters dialog.
    void OnParameters();
    // A test-window command (1 to 7).
    void RunTestWindowCommand(UINT command);

    void ShowRelevantExerciseCounts();
    void ShowTimeSpent();
    // Commands 5 and 6: a folder picker, then "ActReport.txt" or
    // "NbRelExo.txt" there; a file that cannot be written is said.
    void ExportActivityReport();
    void ExportRelevantCounts();

    // "%dh, %dmin, %dsec".
    static CString FormatDuration(LONGLONG seconds);

    static const UINT s_Buttons[7];

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The menu of these entries below the button; the command chosen, 0: none.
    UINT ChooseFromMenu(UINT button, const std::initializer_list<std::pair<UINT, const char*>>& entries);
    // A folder from the picker; false when none was chosen.
    static bool ChooseExportFolder(CString& folder);

    CNavBarOwner* m_pOwner = nullptr;
    CDiagnosisInt* m_pEngine = nullptr;
    CDialog m_RelevantCounts;
};

// Shows a window in place: visible, its position and size kept, in the
// non-topmost band.
void ShowInPlace(CWnd& window);
