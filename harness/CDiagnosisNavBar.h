// The navigation bar: a thin window whose caption shows the latest trace
// line and whose seven buttons open the harness's windows. Made hidden with
// every button disabled; the menus come with the GTK windows.
#pragma once

#include "CDialog.h"

class CDiagnosisInt;

class CDiagnosisNavBar : public CDialog {
public:
    CDiagnosisNavBar();
    ~CDiagnosisNavBar() override;

    void SetEngine(CDiagnosisInt* engine) { m_pEngine = engine; }
    CDiagnosisInt* GetEngine() const { return m_pEngine; }
    // When the window exists.
    void DisableAllButtons();
    // 611, 613 and 609, when the window exists.
    void EnableMenuButtons();
    // The relevant-exercise-counts window, made with the bar.
    CDialog& GetRelevantCountsWindow() { return m_RelevantCounts; }

    static const UINT s_Buttons[7];

protected:
    BOOL OnInitDialog() override;

private:
    CDiagnosisInt* m_pEngine = nullptr;
    CDialog m_RelevantCounts;
};
