/*
 * Builds a dialog and its controls from a DialogTemplate and routes their messages. Create makes
 * the window hidden, adds each control as an owned child and sends WM_INITDIALOG. DoModal wraps
 * Create with the flags m_modal, m_ended and m_result that EndDialog sets, then destroys the
 * window after the notifier's run.
 */
#include "CDialog.h"

#include "CButton.h"
#include "CListBox.h"
#include "CListCtrl.h"
#include "CNotifier.h"
#include "CString.h"

namespace {

// Class names match case-insensitively, and an unknown name still gets a plain CWnd, so every
// template entry yields a window.
std::unique_ptr<CWnd> MakeControl(LPCSTR className)
{
    const CString name(className);
    if (name.CompareNoCase("BUTTON") == 0) return std::make_unique<CButton>();
    if (name.CompareNoCase("LISTBOX") == 0) return std::make_unique<CListBox>();
    if (name.CompareNoCase("SysListView32") == 0) return std::make_unique<CListCtrl>();
    return std::make_unique<CWnd>();
}

}  // namespace

CDialog::CDialog(const DialogTemplate& dialogTemplate, CWnd* parent) : m_template(dialogTemplate), m_parent(parent) {}

CDialog::~CDialog() = default;

BOOL CDialog::Create(CWnd* parent)
{
    if (m_hWnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (parent) m_parent = parent;
    m_controls.clear();
    // The window is made hidden whatever the style, so the controls and OnInitDialog run before it
    // can show.
    if (!CreateEx(0, "#32770", m_template.caption, m_template.style & ~WS_VISIBLE, m_template.rect, m_parent,
                  m_template.id))
        return FALSE;
    for (const DialogControl& c : m_template.controls) {
        auto control = MakeControl(c.className);
        if (!control->CreateEx(0, c.className, c.text, c.style | WS_CHILD, c.rect, this, c.id)) {
            DestroyWindow();
            return FALSE;
        }
        m_controls.push_back(std::move(control));
    }
    SendMessage(WM_INITDIALOG, 0, 0);
    // OnInitDialog may have destroyed the window, so it is shown, and success reported, only if it
    // still exists.
    if (m_hWnd && (m_template.style & WS_VISIBLE)) ShowWindow(SW_SHOW);
    return m_hWnd ? TRUE : FALSE;
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd) return -1;
    // The flags are set before Create, so an EndDialog inside OnInitDialog already counts as
    // ending this run.
    m_modal = true;
    m_ended = false;
    m_result = -1;
    if (!Create(m_parent)) {
        m_modal = false;
        return -1;
    }
    (void)ShowWindow(SW_SHOW);
    if (m_hWnd) GetNotifier().RunModal(*this);
    // A run that returns without EndDialog, for example because the window was destroyed, reports
    // IDCANCEL.
    if (!m_ended) m_result = IDCANCEL;
    const INT_PTR result = m_result;
    if (m_hWnd) (void)DestroyWindow();
    m_modal = false;
    m_ended = false;
    return result;
}

void CDialog::EndDialog(int result)
{
    if (m_modal) {
        // Only the first EndDialog of a modal run keeps its result; later calls only hide the
        // window.
        if (m_ended) return;
        m_ended = true;
        m_result = result;
    }
    if (m_hWnd) (void)ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() { return TRUE; }

BOOL CDialog::OnCommand(WPARAM, LPARAM) { return FALSE; }

BOOL CDialog::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_COMMAND: {
        if (OnCommand(wParam, lParam)) return 0;
        const DWORD w = static_cast<DWORD>(wParam);
        // Only clicks of IDOK or IDCANCEL become OnOK and OnCancel, and a TRUE from OnCommand
        // above skips them.
        if (HIWORD(w) != BN_CLICKED) break;
        if (LOWORD(w) == IDOK) {
            OnOK();
            return 0;
        }
        if (LOWORD(w) == IDCANCEL) {
            OnCancel();
            return 0;
        }
        break;
    }
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (OnNotify(wParam, lParam, &result)) return result;
        break;
    }
    case WM_CLOSE: OnCancel(); return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
