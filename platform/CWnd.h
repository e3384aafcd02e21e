// A window as the system's code addresses it. Without Create it has no handle:
// SendMessage runs WindowProc at once on the calling thread. Created, it owns
// a handle (WindowMessages.h) on the creating thread: messages go through the
// handle's procedure (which others may subclass) to WindowProc, on that
// thread. The procedure is WindowProc: a derived window overrides it, or the
// owner of a plain one sets a handler. No display is behind it.
#pragma once

#include "Export.h"

#include <functional>
#include <utility>

#include "CString.h"
#include "GdiTypes.h"
#include "Types.h"
#include "WindowMessages.h"

// Progress bar: lParam = MAKELPARAM(lowest, highest) of the range.
constexpr UINT PBM_SETRANGE = WM_USER + 1;
// Progress bar: wParam = the new position.
constexpr UINT PBM_SETPOS = WM_USER + 2;

class VELMORA_EXPORT CWnd {
public:
    using Handler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

    CWnd() = default;
    // A window still created is freed with its children; WM_DESTROY reaches
    // the children only (call DestroyWindow first for the window's own).
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The handle while created; null before and after.
    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The CWnd created with that handle; null for a stale handle or a window
    // that is no CWnd.
    static CWnd* FromHandle(HWND window);

    // Makes the handle on the calling thread (the class name is kept, not
    // used); WindowProc gets WM_CREATE before this returns. FALSE when
    // already created or WM_CREATE answered -1.
    virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, LPVOID param = nullptr);
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // ::DestroyWindow: WM_DESTROY, the children, WM_NCDESTROY, then
    // PostNcDestroy; the handle is null after.
    virtual BOOL DestroyWindow();

    // Through the handle's procedure when created (from another thread: run
    // on the owner's, the caller waiting); else WindowProc now, on this thread.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // To the owner thread's queue; FALSE without a handle.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    CWnd* GetParent() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    void SetWindowText(LPCSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;

    // The handler that the default WindowProc calls; empty: none. Set it
    // before messages are sent.
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

protected:
    // The window's procedure: the handler when one is set, else DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What a window does with a message nobody handles: ::DefWindowProc when
    // created, else nothing (0).
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // After the last message (WM_NCDESTROY), the handle gone: a window that
    // owns itself deletes itself here.
    virtual void PostNcDestroy();

private:
    static LRESULT StandardWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Unbind();

    Handler m_handler;
};

// The host's main window; null when none is set or it is gone.
VELMORA_EXPORT CWnd* AfxGetMainWnd();
VELMORA_EXPORT void AfxSetMainWnd(CWnd* window);
