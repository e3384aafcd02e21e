/*
 * Forwards WM_ACTIVATEAPP to the owner: a nonzero wParam means activation and zero means
 * deactivation. Every message still goes on to Default.
 */
#include "CActivateHook.h"

#include "PrxTrace.h"

LRESULT CActivateHook::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATEAPP && m_pOwner) {
        if (wParam) {
            PrxTrace(0, "PrxOcxDlg", __LINE__, "Become Active %ld", static_cast<LONG>(lParam));
            m_pOwner->OnAppActivate();
        } else {
            PrxTrace(0, "PrxOcxDlg", __LINE__, "Become Inactive %ld", static_cast<LONG>(lParam));
            m_pOwner->OnAppDeactivate();
        }
    }
    return Default();
}
