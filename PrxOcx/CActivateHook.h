// The page's hook on the host's main window: WM_ACTIVATEAPP becomes the
// page's OnAppActivate or OnAppDeactivate; the window still gets it.
#pragma once

#include "CAppActivationSink.h"
#include "CHookWnd.h"

class CActivateHook : public CHookWnd {
public:
    void SetOwner(CAppActivationSink* owner) { m_pOwner = owner; }
    CAppActivationSink* GetOwner() const { return m_pOwner; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CAppActivationSink* m_pOwner = nullptr;
};
