// The list of profile updates done: one row per exposure or test result the
// learner profile records, filtered by the radios and the "Show test only"
// box as they are when the row comes.
#pragma once

#include "CCompetence.h"
#include "CDialog.h"
#include "CTime.h"

class CLessonsData;
class CListCtrl;

class CProfileUpdatesView : public CDialog {
public:
    CProfileUpdatesView();
    void SetLessonsData(const CLessonsData* lessons) { m_pLessonsData = lessons; }
    void AddTestRow(DWORD id1, DWORD id2, DWORD id3, CCompetence::TYPE type, CTime date,
                    CCompetence::TST_RESULT result);
    void AddExposureRow(DWORD id1, DWORD id2, DWORD id3, CCompetence::TYPE type, CTime date);
    void ResetList();
    void ExportList();
    CListCtrl* GetList() const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // Columns 0 to 2 of a new row; false when it is not to be added.
    bool ItemRow(DWORD id1, DWORD id2, CCompetence::TYPE type, int* row);

    const CLessonsData* m_pLessonsData = nullptr;
};
