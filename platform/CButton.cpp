/*
 * Keeps a windowless button's check state in m_check and acts out a user's click by message.
 * BM_GETCHECK and BM_SETCHECK read and write m_check; GetCheck reads it directly, while SetCheck
 * goes through the message. BM_CLICK, which Click sends, toggles an automatic check box or checks
 * an automatic radio button after unchecking the radio buttons of its group, then notifies the
 * parent. Every other message goes to CWnd.
 */
#include "CButton.h"

#include <vector>

namespace {

bool IsRadio(HWND window)
{
    const DWORD type = static_cast<DWORD>(GetWindowLongPtr(window, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON;
}

bool StartsGroup(HWND window) { return (GetWindowLongPtr(window, GWL_STYLE) & WS_GROUP) != 0; }

// The siblings of window's group: back to the one that starts it (WS_GROUP),
// on up to the next that starts another.
std::vector<HWND> GroupOf(HWND window)
{
    HWND first = window;
    // Walks back until a sibling with WS_GROUP or the first sibling is reached; the group then
    // runs forward up to, but not including, the next WS_GROUP.
    while (!StartsGroup(first)) {
        const HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous) break;
        first = previous;
    }
    std::vector<HWND> group{first};
    for (HWND next = GetWindow(first, GW_HWNDNEXT); next && !StartsGroup(next); next = GetWindow(next, GW_HWNDNEXT))
        group.push_back(next);
    return group;
}

}  // namespace

CButton::~CButton() = default;

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "BUTTON", caption, style, rect, parent, id);
}

int CButton::GetCheck() const { return m_check; }

void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check), 0); }

void CButton::Click() { SendMessage(BM_CLICK, 0, 0); }

LRESULT CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_GETCHECK:
        return m_check;
    case BM_SETCHECK:
        m_check = static_cast<int>(wParam);
        return 0;
    case BM_CLICK: {
        if (!m_hWnd || !IsWindowEnabled()) return 0;
        const HWND self = m_hWnd;
        const DWORD type = GetButtonStyle();
        if (type == BS_AUTOCHECKBOX) m_check = m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        if (type == BS_AUTORADIOBUTTON) {
            for (HWND other : GroupOf(self))
                if (other != self && IsRadio(other)) ::SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
            m_check = BST_CHECKED;
        }
        // The parent is told of every enabled click, even for push buttons and non-automatic
        // boxes, whose check is left as it was.
        if (const HWND parent = ::GetParent(self))
            ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), BN_CLICKED),
                          reinterpret_cast<LPARAM>(self));
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
