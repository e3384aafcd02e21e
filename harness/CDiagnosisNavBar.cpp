/*
 * Drives the navigation bar: clicks on its three live buttons arrive in OnCommand, the two menu
 * buttons open a menu through ChooseFromMenu, and RunTestWindowCommand routes the chosen command.
 * Commands 1 to 3 go to a window the owner supplies; the other four go to a report built from the
 * bound engine. The owner and engine pointers are set from outside and may be null, and each
 * command that needs one returns early without it. The relevant-counts window is created with the
 * bar as parent in OnInitDialog, so the bar must exist before that window can be shown.
 */
#include "CDiagnosisNavBar.h"

#include <string>

#include "CDiagActTypes.h"
#include "CDiagnosisInt.h"
#include "CDirDialog.h"
#include "CListCtrl.h"
#include "CMenu.h"
#include "CNotifier.h"
#include "CSaveFile.h"
#include "ProbebenchTemplates.h"
#include "ReportTable.h"
#include "TextMode.h"

namespace {

constexpr const char* kPickerText = "Select the directory that will contain the file.";

// Reports a failed export with an error box that names the full path, raised through the notifier.
void CannotWrite(const CString& path)
{
    (void)GetNotifier().MessageBox((CString("Cannot write the file: ") + path).c_str(), nullptr, MB_OK | MB_ICONERROR);
}

}  // namespace

void ShowInPlace(CWnd& window)
{
    // A window not yet created has no handle, so there is nothing to show.
    if (!window.m_hWnd) return;
    (void)::SetWindowPos(window.m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

// Every button of the bar, walked by DisableAllButtons; EnableMenuButtons turns only the last
// three back on.
const UINT CDiagnosisNavBar::s_Buttons[7] = {IDC_NAV_SUITE,   IDC_NAV_SAME,        IDC_NAV_OTHER,     IDC_NAV_CHOSEN,
                                             IDC_NAV_STUDENT, IDC_NAV_TESTWINDOWS, IDC_NAV_PARAMETERS};

// Both dialogs are built from numbered in-memory templates; the counts window is only constructed
// here and gets its window in OnInitDialog.
CDiagnosisNavBar::CDiagnosisNavBar() : CDialog(*ProbebenchTemplate(600)), m_RelevantCounts(*ProbebenchTemplate(200)) {}

CDiagnosisNavBar::~CDiagnosisNavBar() = default;

void CDiagnosisNavBar::DisableAllButtons()
{
    // GetDlgItem needs the dialog's window, so before Create or after DestroyWindow this does
    // nothing.
    if (!m_hWnd) return;
    for (UINT id : s_Buttons)
        if (CWnd* button = GetDlgItem(static_cast<int>(id))) button->EnableWindow(FALSE);
}

void CDiagnosisNavBar::EnableMenuButtons()
{
    if (!m_hWnd) return;
    for (UINT id : {IDC_NAV_STUDENT, IDC_NAV_TESTWINDOWS, IDC_NAV_PARAMETERS})
        if (CWnd* button = GetDlgItem(static_cast<int>(id))) button->EnableWindow(TRUE);
}

BOOL CDiagnosisNavBar::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The bar starts with every button off; the harness turns on the menu buttons once an engine
    // is bound.
    DisableAllButtons();
    // The caption is set only when the window was actually created.
    if (m_RelevantCounts.Create(this)) m_RelevantCounts.SetWindowText("Relevant exercices counts");
    return TRUE;
}

BOOL CDiagnosisNavBar::OnCommand(WPARAM wParam, LPARAM)
{
    // Only button clicks are handled; other notifications, and the four buttons without a case,
    // return FALSE so the dialog's default handling still sees them.
    if (HIWORD(static_cast<DWORD>(wParam)) != BN_CLICKED) return FALSE;
    switch (LOWORD(static_cast<DWORD>(wParam))) {
    case IDC_NAV_TESTWINDOWS: OnTestWindows(); return TRUE;
    case IDC_NAV_STUDENT: OnStudentInfo(); return TRUE;
    case IDC_NAV_PARAMETERS: OnParameters(); return TRUE;
    default: return FALSE;
    }
}

UINT CDiagnosisNavBar::ChooseFromMenu(UINT button, const std::initializer_list<std::pair<UINT, const char*>>& entries)
{
    CWnd* control = GetDlgItem(static_cast<int>(button));
    if (!control) return 0;
    RECT place{};
    control->GetWindowRect(&place);
    CMenu menu;
    if (!menu.CreatePopupMenu()) return 0;
    for (const auto& [id, text] : entries) menu.AppendMenu(MF_STRING, id, text);
    // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND, and 0 when
    // the menu is dismissed; GetWindowRect gives screen coordinates, so the menu opens at the
    // button's lower-left corner.
    const UINT command =
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_LEFTBUTTON, place.left, place.bottom, this);
    // The menu is destroyed before returning, so each call builds a fresh one.
    menu.DestroyMenu();
    return command;
}

void CDiagnosisNavBar::OnStudentInfo()
{
    // The two entries carry no action.
    (void)ChooseFromMenu(IDC_NAV_STUDENT, {{1, "Profil synth\xE9tique"}, {2, "Objectif"}});
}

void CDiagnosisNavBar::OnTestWindows()
{
    const UINT command = ChooseFromMenu(IDC_NAV_TESTWINDOWS,
                                        {{kExpectedUpdates, "Modifications du profil attendues"},
                                         {kProfileUpdates, "Derni\xE8res modifications du profil"},
                                         {kTraceWindow, "Trace"},
                                         {kRelevantCounts, "Nb exo pertinents aux niveaux actuels"},
                                         {kExportActivities, "Exporter la liste des exos"},
                                         {kExportRelevantCounts, "Exporter les nombres d'exo pertinents"},
                                         {kTimeSpent, "Temps pass\xE9 dans exo"}});
    // A dismissed menu gives 0, which falls to the default case and does nothing.
    RunTestWindowCommand(command);
}

void CDiagnosisNavBar::RunTestWindowCommand(UINT command)
{
    switch (command) {
    case kExpectedUpdates:
    case kProfileUpdates:
    case kTraceWindow:
        // Commands 1 to 3 show the owner's window without moving or resizing it; without an owner
        // nothing happens.
        if (m_pOwner) ShowInPlace(m_pOwner->GetTestWindow(command));
        break;
    case kRelevantCounts: ShowRelevantExerciseCounts(); break;
    case kExportActivities: ExportActivityReport(); break;
    case kExportRelevantCounts: ExportRelevantCounts(); break;
    case kTimeSpent: ShowTimeSpent(); break;
    default: break;
    }
}

void CDiagnosisNavBar::OnParameters()
{
    if (m_pOwner) m_pOwner->EditParameters();
}

void CDiagnosisNavBar::ShowRelevantExerciseCounts()
{
    // The window appears even with no engine bound; its list is filled only when an engine is
    // bound.
    ShowInPlace(m_RelevantCounts);
    if (!m_pEngine) return;
    CStringArray lines;
    m_pEngine->GetRelevantActReport(&lines);
    if (auto* list = m_RelevantCounts.GetControl<CListCtrl>(IDC_COUNTS_LIST)) FillReportTable(*list, lines);
}

// Splits seconds into hours, minutes and seconds: 3725 gives 3725/3600 = 1, (3725 % 3600)/60 = 2
// and 3725 % 60 = 5, shown as "1h, 2min, 5sec".
CString CDiagnosisNavBar::FormatDuration(LONGLONG seconds)
{
    CString text;
    text.Format("%dh, %dmin, %dsec", static_cast<int>(seconds / 3600), static_cast<int>((seconds % 3600) / 60),
                static_cast<int>(seconds % 60));
    return text;
}

void CDiagnosisNavBar::ShowTimeSpent()
{
    if (!m_pEngine) return;
    CString text;
    for (int i = 0; i < CDiagActTypes::kCount; ++i) {
        const auto type = static_cast<CDiagActTypes::ID>(i);
        // Each activity type is asked for through its place from GetLieu, and types with no time
        // get no line.
        const LONGLONG seconds = m_pEngine->GetActivityTimeSpan(0, CDiagActTypes::GetLieu(type)).GetTotalSeconds();
        if (seconds > 0) text += CString(CDiagActTypes::GetName(type)) + " : " + FormatDuration(seconds) + "\n";
    }
    // The total is asked for separately with place 0 rather than summed from the lines above, and
    // is shown only from one second up.
    const LONGLONG total = m_pEngine->GetActivityTimeSpan(0, static_cast<CDestination::LIEU>(0)).GetTotalSeconds();
    if (total >= 1) text += CString("\nTotal : ") + FormatDuration(total);
    (void)AfxMessageBox(text.c_str());
}

bool CDiagnosisNavBar::ChooseExportFolder(CString& folder)
{
    CDirDialog picker;
    picker.m_strTitle = kPickerText;
    if (!picker.DoBrowse(nullptr)) return false;
    folder = picker.m_strPath;
    return true;
}

void CDiagnosisNavBar::ExportActivityReport()
{
    CString folder;
    // Without an engine the picker is never opened; a cancelled picker ends the export without a
    // message.
    if (!m_pEngine || !ChooseExportFolder(folder)) return;
    const CString path = folder + "\\ActReport.txt";
    if (!m_pEngine->ExportActReportInFile(path)) CannotWrite(path);
}

void CDiagnosisNavBar::ExportRelevantCounts()
{
    CString folder;
    if (!m_pEngine || !ChooseExportFolder(folder)) return;
    CStringArray lines;
    m_pEngine->GetRelevantActReport(&lines);
    std::string text;
    // Each line is followed by a bare newline; the joined text then goes through TextModeBytes and
    // is written whole by SaveFileWhole.
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        text += lines[i].c_str();
        text += '\n';
    }
    const std::string bytes = TextModeBytes(text);
    const CString path = folder + "\\NbRelExo.txt";
    if (!SaveFileWhole(path.c_str(), bytes.data(), bytes.size())) CannotWrite(path);
}
