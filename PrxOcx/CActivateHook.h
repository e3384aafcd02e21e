// The page's hook on the host's main window: WM_ACTIVATEAPP becomes the
// page's OnAppActivate or OnAppDeactivate; the window still gets it.
#pragma once

#include "CHookWnd.h"

class CPrxOcxDlg;

class CActivateHook : public CHookWnd {
public:
    void SetOwner(CPrxOcxDlg* owner) { m_pOwner = owner; }
    CPrxOcxDlg* GetOwner() const { return m_pOwner; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CPrxOcxDlg* m_pOwner = nullptr;
};
