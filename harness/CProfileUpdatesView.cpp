/*
 * Fills the list of dialog 800 with one row per profile update, as AddTestRow and AddExposureRow
 * are called with a competence's ids, type and date. Both go through ItemRow. It reads the Lexical
 * and Grammatical radios at that moment, asks ItemCells for the first two cells and appends the
 * row. The caller then adds the type, quality and date cells. SetLessonsData must have been called
 * and the window made, or rows are dropped. The two buttons empty the list or export it.
 */
#include "CProfileUpdatesView.h"

#include "CButton.h"
#include "CListCtrl.h"
#include "ProbebenchTemplates.h"
#include "ProfileUpdateRows.h"

namespace {

// The control ids of template 800 (list, buttons, radios, check box); a change there must be made
// here too.
constexpr int kList = 803;
constexpr int kExport = 801;
constexpr int kReset = 802;
constexpr int kAll = 2000;
constexpr int kLexical = 2001;
constexpr int kGrammatical = 2002;
constexpr int kTestOnly = 2013;
// Weekday name, two-digit day, month name and four-digit year, for column 6.
constexpr const char* kDateFormat = "%A, %d %B, %Y";

}  // namespace

CProfileUpdatesView::CProfileUpdatesView() : CDialog(*ProbebenchTemplate(800)) {}

CListCtrl* CProfileUpdatesView::GetList() const { return GetControl<CListCtrl>(kList); }

BOOL CProfileUpdatesView::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CListCtrl* list = GetList()) {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        const struct {
            const char* title;
            int width;
        } columns[] = {{"FN / Pt gram", 90}, {"FC \xE9" "crite / KW", 90}, {"FC sonore / KW", 90},
                       {"Comp\xE9tence", 100}, {"Type", 50}, {"Qualit\xE9", 40}, {"Date", 170}};
        int col = 0;
        for (const auto& c : columns) list->InsertColumn(col++, c.title, LVCFMT_LEFT, c.width);
    }
    // Selects All among the radios 2000 to 2002, so ItemCells gets both filters false until the
    // user picks another.
    CheckRadioButton(kAll, kGrammatical, kAll);
    return TRUE;
}

BOOL CProfileUpdatesView::OnCommand(WPARAM wParam, LPARAM)
{
    // Only clicks on Export and Reset are handled; any other notification or control returns FALSE
    // for the default handling.
    if (HIWORD(static_cast<DWORD>(wParam)) != BN_CLICKED) return FALSE;
    switch (LOWORD(static_cast<DWORD>(wParam))) {
    case kExport: ExportList(); return TRUE;
    case kReset: ResetList(); return TRUE;
    default: return FALSE;
    }
}

bool CProfileUpdatesView::ItemRow(DWORD id1, DWORD id2, CCompetence::TYPE type, int* row)
{
    CListCtrl* list = GetList();
    // Rows that come before the window exists, or without lesson data, are dropped, not queued.
    if (!m_hWnd || !m_pLessonsData || !list) return false;
    CString cell0, cell1;
    // The filters are taken from the radios as they stand when this row arrives, so earlier rows
    // are not refiltered.
    if (!ItemCells(m_pLessonsData, IsDlgButtonChecked(kLexical) == BST_CHECKED,
                   IsDlgButtonChecked(kGrammatical) == BST_CHECKED, id1, id2, type, cell0, cell1))
        return false;
    *row = list->InsertItem(list->GetItemCount(), cell0.c_str());
    // row holds the index InsertItem returned for the appended row; the caller's cells go at that
    // index too.
    list->SetItemText(*row, 1, cell1.c_str());
    list->SetItemText(*row, 3, CCompetence::GetShortName(type).c_str());
    return true;
}

void CProfileUpdatesView::AddTestRow(DWORD id1, DWORD id2, DWORD, CCompetence::TYPE type, CTime date,
                                     CCompetence::TST_RESULT result)
{
    int row = 0;
    if (!ItemRow(id1, id2, type, &row)) return;
    CListCtrl* list = GetList();
    list->SetItemText(row, 4, "Testing");
    list->SetItemText(row, 5, result == CCompetence::GOOD ? "GOOD" : "BAD");
    list->SetItemText(row, 6, date.Format(kDateFormat).c_str());
}

void CProfileUpdatesView::AddExposureRow(DWORD id1, DWORD id2, DWORD, CCompetence::TYPE type, CTime date)
{
    // The check box keeps exposure rows out; test rows are added whatever its state.
    if (!m_hWnd || IsDlgButtonChecked(kTestOnly) == BST_CHECKED) return;
    int row = 0;
    if (!ItemRow(id1, id2, type, &row)) return;
    CListCtrl* list = GetList();
    list->SetItemText(row, 4, "Exposing");
    list->SetItemText(row, 6, date.Format(kDateFormat).c_str());
}

void CProfileUpdatesView::ResetList()
{
    if (CListCtrl* list = GetList()) list->DeleteAllItems();
}

void CProfileUpdatesView::ExportList()
{
    if (CListCtrl* list = GetList()) ExportListToTextFile(*list);
}
