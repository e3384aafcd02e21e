// A window as the system's code addresses it: messages sent to it reach its
// procedure on the calling thread, which answers before SendMessage returns.
// The procedure is WindowProc: a derived window overrides it, or the owner
// of a plain one sets a handler. No display is behind it.
#pragma once

#include "Export.h"

#include <functional>
#include <utility>

#include "Types.h"

constexpr UINT WM_USER = 0x0400;
// Progress bar: lParam = MAKELPARAM(lowest, highest) of the range.
constexpr UINT PBM_SETRANGE = WM_USER + 1;
// Progress bar: wParam = the new position.
constexpr UINT PBM_SETPOS = WM_USER + 2;

class VELMORA_EXPORT CWnd {
public:
    using Handler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Runs the message through WindowProc now, on this thread; its answer.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The handler that the default WindowProc calls; empty: none. Set it
    // before messages are sent.
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

protected:
    // The window's procedure: the handler when one is set, else DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What a window does with a message nobody handles: nothing, 0.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    Handler m_handler;
};
