/*
 * Feeds rows into the expected-updates list. AddRow applies the filters read from the dialog's
 * check box and radios at the moment each row arrives, turns the two ids into cell text with
 * ItemCells, and fills the remaining columns. The Export and Reset buttons reach the list through
 * OnCommand. Rows already shown are not filtered again when a control changes.
 */
#include "CExpectedProfileUpdView.h"

#include "CButton.h"
#include "CListCtrl.h"
#include "ProbebenchTemplates.h"
#include "ProfileUpdateRows.h"

namespace {

// Control ids within dialog template 300.
constexpr int kList = 303;
constexpr int kExport = 301;
constexpr int kReset = 302;
constexpr int kAll = 2003;
constexpr int kLexical = 2004;
constexpr int kGrammatical = 2005;
constexpr int kTestOnly = 2014;

const char* ModeText(CActCompetences::LEARNING_MODE mode)
{
    switch (mode) {
    case CActCompetences::NONE: return "NON";
    case CActCompetences::EXPOSURE: return "EXPO";
    case CActCompetences::TEST: return "TEST";
    case CActCompetences::BOTH: return "BOTH";
    }
    // Any mode outside the four cases shows an empty cell.
    return "";
}

}  // namespace

CExpectedProfileUpdView::CExpectedProfileUpdView() : CDialog(*ProbebenchTemplate(300)) {}

CListCtrl* CExpectedProfileUpdView::GetList() const { return GetControl<CListCtrl>(kList); }

BOOL CExpectedProfileUpdView::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CListCtrl* list = GetList()) {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        const struct {
            const char* title;
            int width;
        } columns[] = {{"FN / Pt gram", 90},        {"FC \xE9" "crite / KW", 100}, {"FC sonore / KW", 100},
                       {"Mode apprentissage", 100}, {"Niveau", 50},              {"Code Loca", 90},
                       {"Comp\xE9tence", 170}};
        int col = 0;
        for (const auto& c : columns) list->InsertColumn(col++, c.title, LVCFMT_LEFT, c.width);
    }
    // Ids 2003 to 2005 form one radio group, and kAll starts checked.
    CheckRadioButton(kAll, kGrammatical, kAll);
    return TRUE;
}

BOOL CExpectedProfileUpdView::OnCommand(WPARAM wParam, LPARAM)
{
    if (HIWORD(static_cast<DWORD>(wParam)) != BN_CLICKED) return FALSE;
    switch (LOWORD(static_cast<DWORD>(wParam))) {
    case kExport: ExportList(); return TRUE;
    case kReset: ResetList(); return TRUE;
    default: return FALSE;
    }
}

void CExpectedProfileUpdView::AddRow(DWORD id1, DWORD id2, DWORD, CActCompetences::LEARNING_MODE mode, WORD level,
                                     DWORD code, CCompetence::TYPE type)
{
    CListCtrl* list = GetList();
    if (!m_pLessonsData || !m_hWnd || !list) return;
    // With the test-only box checked, modes whose value is below TEST are dropped.
    if (IsDlgButtonChecked(kTestOnly) == BST_CHECKED && mode < CActCompetences::TEST) return;
    CString cell0, cell1;
    // When ItemCells returns false the row is dropped; the third id is not used.
    if (!ItemCells(m_pLessonsData, IsDlgButtonChecked(kLexical) == BST_CHECKED,
                   IsDlgButtonChecked(kGrammatical) == BST_CHECKED, id1, id2, type, cell0, cell1))
        return;
    const int row = list->InsertItem(list->GetItemCount(), cell0.c_str());
    list->SetItemText(row, 1, cell1.c_str());
    list->SetItemText(row, 3, ModeText(mode));
    CString text;
    text.Format("%d", static_cast<int>(level));
    list->SetItemText(row, 4, text.c_str());
    // The code is shown in lowercase hex, the level in decimal.
    text.Format("%x", static_cast<unsigned>(code));
    list->SetItemText(row, 5, text.c_str());
    list->SetItemText(row, 6, CCompetence::GetShortName(type).c_str());
}

void CExpectedProfileUpdView::ResetList()
{
    if (CListCtrl* list = GetList()) list->DeleteAllItems();
}

void CExpectedProfileUpdView::ExportList()
{
    if (CListCtrl* list = GetList()) ExportListToTextFile(*list);
}
