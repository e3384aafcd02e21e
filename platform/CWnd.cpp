/*
 * Binds native window handles to CWnd objects through a map guarded by g_lock, and routes messages
 * of the registered window class to the bound object. CreateEx registers the class once and marks
 * the object in a thread-local slot; the first message StandardWndProc receives for the new handle
 * then binds it. Later messages go to WindowProc, which uses m_handler when set and the default
 * procedure otherwise. WM_NCDESTROY ends the binding and calls PostNcDestroy. The main window is
 * kept as a handle in an atomic and looked up on demand.
 */
#include "CWnd.h"

#include <atomic>
#include <map>
#include <mutex>

#include "ThreadSafety.h"

namespace {

constexpr const char* kClassName = "VelmoraWnd";

Mutex g_lock;
std::map<HWND, CWnd*> g_bound GUARDED_BY(g_lock);
std::atomic<HWND> g_mainWnd{nullptr};

// The window being created on this thread: bound to the handle's first message.
thread_local CWnd* t_creating = nullptr;

CWnd* Bound(HWND window)
{
    MutexLock hold(g_lock);
    const auto it = g_bound.find(window);
    return it == g_bound.end() ? nullptr : it->second;
}

}  // namespace

CWnd::~CWnd()
{
    const HWND window = m_hWnd;
    // Unbinding before DestroyWindow sends the destruction's messages to DefWindowProc instead of
    // this object, which is being destroyed. The handle is read first because Unbind clears it.
    Unbind();
    if (window && IsWindow(window) && !::DestroyWindow(window)) (void)ReleaseWindowHandle(window);
}

CWnd* CWnd::FromHandle(HWND window)
{
    // A destroyed handle gives null even if its map entry remained.
    if (!IsWindow(window)) return nullptr;
    return Bound(window);
}

void CWnd::Unbind()
{
    MutexLock hold(g_lock);
    if (m_hWnd) {
        const auto it = g_bound.find(m_hWnd);
        // The entry is erased only if it names this object, so a handle value bound to another
        // CWnd keeps its entry; m_hWnd is cleared in every case.
        if (it != g_bound.end() && it->second == this) g_bound.erase(it);
    }
    m_hWnd = nullptr;
}

LRESULT CWnd::StandardWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = Bound(window);
    // The first message for a new handle, which may arrive from inside CreateWindowEx, binds it to
    // the object CreateEx is creating on this thread. The lock is held only for the insert, so
    // WindowProc runs unlocked and may call FromHandle.
    if (!wnd && t_creating) {
        wnd = t_creating;
        t_creating = nullptr;
        MutexLock hold(g_lock);
        g_bound[window] = wnd;
        wnd->m_hWnd = window;
    }
    if (!wnd) return ::DefWindowProc(window, message, wParam, lParam);
    if (message != WM_NCDESTROY) return wnd->WindowProc(message, wParam, lParam);
    // After WM_NCDESTROY the object is unbound before PostNcDestroy, which may delete it. So wnd
    // is not touched afterwards, and the result is kept in a local.
    const LRESULT result = wnd->WindowProc(message, wParam, lParam);
    wnd->Unbind();
    wnd->PostNcDestroy();  // may delete it
    return result;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                    LPVOID param)
{
    if (m_hWnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    static std::once_flag registered;
    std::call_once(registered, [] {
        const WNDCLASS windowClass{0, &CWnd::StandardWndProc, kClassName};
        (void)RegisterClass(&windowClass);
    });
    // The pending object is saved and restored around CreateWindowEx, so a creation nested in a
    // message handler on this thread puts back whatever was pending.
    CWnd* const outer = t_creating;
    t_creating = this;
    const HWND window = ::CreateWindowEx(exStyle, kClassName, windowName, style, rect.left, rect.top,
                                        rect.right - rect.left, rect.bottom - rect.top,
                                        parent ? parent->m_hWnd : nullptr, id, param);
    t_creating = outer;
    if (!window) {
        // Undoes any binding that early messages made before creation failed.
        Unbind();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, className, windowName, style, rect, parent, id);
}

BOOL CWnd::DestroyWindow()
{
    const HWND window = m_hWnd;
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!::DestroyWindow(window)) return FALSE;
    // A subclassing procedure that kept WM_NCDESTROY from us.
    if (Bound(window) == this) Unbind();
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_hWnd) return ::SendMessage(m_hWnd, message, wParam, lParam);
    // Without a handle, the message goes straight to WindowProc.
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT milliseconds, TIMERPROC proc)
{
    if (!m_hWnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return ::SetTimer(m_hWnd, id, milliseconds, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) { return m_hWnd ? ::KillTimer(m_hWnd, id) : FALSE; }

void CWnd::SetWindowText(LPCSTR text) { (void)::SetWindowText(m_hWnd, text); }

void CWnd::GetWindowText(CString& text) const
{
    const int length = ::GetWindowTextLength(m_hWnd);
    // One byte more than the length makes room for the terminator; the CString takes only the
    // count GetWindowText reports.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const int got = ::GetWindowText(m_hWnd, buffer.data(), length + 1);
    text = CString(buffer.data(), got);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }

BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    (void)::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    if (rect && !::GetWindowRect(m_hWnd, rect)) *rect = RECT{0, 0, 0, 0};
}

void CWnd::GetClientRect(LPRECT rect) const
{
    if (rect && !::GetClientRect(m_hWnd, rect)) *rect = RECT{0, 0, 0, 0};
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)); }

DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_handler) return m_handler(message, wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_hWnd) return ::DefWindowProc(m_hWnd, message, wParam, lParam);
    return 0;
}

void CWnd::PostNcDestroy() {}

CWnd* AfxGetMainWnd() { return CWnd::FromHandle(g_mainWnd.load()); }

// Stores the handle, not the pointer, so AfxGetMainWnd returns null once that window is destroyed
// or unbound.
void AfxSetMainWnd(CWnd* window) { g_mainWnd.store(window ? window->m_hWnd : nullptr); }
