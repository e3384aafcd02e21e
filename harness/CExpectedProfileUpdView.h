// The list of profile updates the engine expects: one row per link of an
// item that a level still to work needs, filtered by the radios and the
// "Show test only" box as they are when the row comes.
#pragma once

#include "CActCompetences.h"
#include "CCompetence.h"
#include "CDialog.h"

class CLessonsData;
class CListCtrl;

class CExpectedProfileUpdView : public CDialog {
public:
    CExpectedProfileUpdView();
    void SetLessonsData(const CLessonsData* lessons) { m_pLessonsData = lessons; }
    void AddRow(DWORD id1, DWORD id2, DWORD id3, CActCompetences::LEARNING_MODE mode, WORD level, DWORD code,
                CCompetence::TYPE type);
    void ResetList();
    void ExportList();
    CListCtrl* GetList() const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    const CLessonsData* m_pLessonsData = nullptr;
};
