// The parameters dialog: the 41 tuning parameters of the bound engine in a
// list whose values are edited in place, bounds checked as each edit ends;
// OK stores them in the set and saves it. Run modally, on the stack.
#pragma once

#include "CDialog.h"
#include "CImageList.h"

class CDiagnosisParms;
class CListCtrl;

class CDiagnosisParmsDlg : public CDialog {
public:
    CDiagnosisParmsDlg(CDiagnosisParms* parms, CWnd* parent = nullptr);

    CListCtrl* GetList() const;
    // After OK: whether the set was saved.
    bool Saved() const { return m_bSaved; }

    // A label's number as atoi reads it, held to the 32-bit bounds.
    static int LeadingNumber(const char* text);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Takes an edited label when its number lies in the row's bounds
    // (unsigned); else says so and keeps the old one.
    void OnEndLabelEdit(NMHDR* header, LRESULT* result);

private:
    CImageList m_ImageList;
    CDiagnosisParms* m_pParms;
    bool m_bSaved = false;
};
