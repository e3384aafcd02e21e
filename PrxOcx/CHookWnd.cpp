/*
 * Chains hook objects on one window. The newest hook is stored in a window property, and older
 * hooks are linked through m_pNext. The first hook to link replaces the window procedure with
 * HookWndProc, and each later hook copies the original procedure from the one before it.
 * HookWndProc records the current message per thread and hands it to the newest hook, whose
 * Default passes it down the chain to the original procedure. On WM_NCDESTROY every hook is
 * unhooked before the original procedure sees the message.
 */
#include "CHookWnd.h"

#include "ThreadSafety.h"

namespace {

// Serialises hooking and unhooking across the process.
Mutex& HookLock()
{
    static Mutex lock;
    return lock;
}

// The message each thread is handling, as the hooks see it.
struct CurrentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
thread_local CurrentMessage t_current;

CHookWnd* FirstHook(HWND window)
{
    return static_cast<CHookWnd*>(GetProp(window, CHookWnd::PROPERTY));
}

}  // namespace

CHookWnd::~CHookWnd()
{
    Unhook();
}

void CHookWnd::HookWindow(HWND window)
{
    MutexLock guard(HookLock());
    m_hWnd = window;
    if (window) Link();
}

void CHookWnd::Unhook()
{
    MutexLock guard(HookLock());
    if (!m_hWnd) return;
    Unlink();
    m_hWnd = nullptr;
    m_oldWndProc = nullptr;
    m_pNext = nullptr;
}

void CHookWnd::Link()
{
    CHookWnd* first = FirstHook(m_hWnd);
    m_pNext = first;
    SetProp(m_hWnd, PROPERTY, this);
    if (first)
        m_oldWndProc = first->m_oldWndProc;
    else
        m_oldWndProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HookWndProc)));
}

void CHookWnd::Unlink()
{
    CHookWnd* first = FirstHook(m_hWnd);
    if (first != this) {
        for (CHookWnd* hook = first; hook; hook = hook->m_pNext)
            if (hook->m_pNext == this) {
                hook->m_pNext = m_pNext;
                break;
            }
    } else if (m_pNext) {
        SetProp(m_pNext->m_hWnd, PROPERTY, m_pNext);
    } else {
        RemoveProp(m_hWnd, PROPERTY);
        SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldWndProc));
    }
}

LRESULT CHookWnd::WindowProc(UINT, WPARAM, LPARAM)
{
    return Default();
}

LRESULT CHookWnd::Default()
{
    const CurrentMessage& m = t_current;
    if (m_pNext) return m_pNext->WindowProc(m.message, m.wParam, m.lParam);
    return CallWindowProc(m_oldWndProc, m_hWnd, m.message, m.wParam, m.lParam);
}

LRESULT CHookWnd::HookWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The outer message is saved and restored around the call. A message sent on the same thread
    // while another is being handled then leaves the outer message intact for Default.
    const CurrentMessage saved = t_current;
    t_current = CurrentMessage{window, message, wParam, lParam};
    LRESULT result = 0;
    CHookWnd* first = FirstHook(window);
    if (!first) {
        result = DefWindowProc(window, message, wParam, lParam);
    } else if (message == WM_NCDESTROY) {
        const WNDPROC own = first->m_oldWndProc;
        while (CHookWnd* hook = FirstHook(window)) hook->Unhook();
        result = CallWindowProc(own, window, message, wParam, lParam);
    } else {
        result = first->WindowProc(message, wParam, lParam);
    }
    t_current = saved;
    return result;
}
