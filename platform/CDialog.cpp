#include "CDialog.h"

#include "CButton.h"
#include "CListBox.h"
#include "CListCtrl.h"
#include "CString.h"

namespace {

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
    if (m_hWnd && (m_template.style & WS_VISIBLE)) ShowWindow(SW_SHOW);
    return m_hWnd ? TRUE : FALSE;
}

BOOL CDialog::OnInitDialog() { return TRUE; }

BOOL CDialog::OnCommand(WPARAM, LPARAM) { return FALSE; }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) return OnInitDialog();
    if (message == WM_COMMAND && OnCommand(wParam, lParam)) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
}
