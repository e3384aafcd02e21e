#include "CDiagnosisNavBar.h"

#include "ProbebenchTemplates.h"

const UINT CDiagnosisNavBar::s_Buttons[7] = {IDC_NAV_SUITE,   IDC_NAV_SAME,        IDC_NAV_OTHER,     IDC_NAV_CHOSEN,
                                             IDC_NAV_STUDENT, IDC_NAV_TESTWINDOWS, IDC_NAV_PARAMETERS};

CDiagnosisNavBar::CDiagnosisNavBar() : CDialog(*ProbebenchTemplate(600)), m_RelevantCounts(*ProbebenchTemplate(200)) {}

CDiagnosisNavBar::~CDiagnosisNavBar() = default;

void CDiagnosisNavBar::DisableAllButtons()
{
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
    DisableAllButtons();
    if (m_RelevantCounts.Create(this)) m_RelevantCounts.SetWindowText("Relevant exercices counts");
    return TRUE;
}
