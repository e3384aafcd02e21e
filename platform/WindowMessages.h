// Windows without a display, the message queue of each thread, timers, and
// the process's registered window messages.
//
// A window is made on a thread, its owner, and lives until DestroyWindow (or
// the end of its owner thread). Its handle is a number never given twice: a
// destroyed window's handle is refused by every call here (FALSE or 0 with
// ERROR_INVALID_WINDOW_HANDLE), never followed.
//
// Each thread gets its queue when it first calls a function of this page that
// needs one (PeekMessage, GetMessage, SetTimer, PumpMessagesUntil,
// MsgWaitForFd, SendMessage to another thread, creating a window...). Queues
// hold posted messages (at most 10000; ERROR_NOT_ENOUGH_QUOTA beyond),
// messages sent by other threads and the thread's timers. A timer fires only
// while its thread looks at its queue: when due, the next look returns one
// WM_TIMER for it (never more than one pending), after any posted message.
//
// SendMessage to a window of the calling thread runs its procedure at once. To
// another thread's window, the message waits in that thread's queue and runs
// on that thread when it next looks at its queue (or while it is itself
// waiting in a SendMessage); the sender waits for the answer and meanwhile
// runs messages sent to its own windows, so two threads sending to each other
// do not deadlock. A send to a window whose thread ends, or which is
// destroyed before its turn, answers 0.
//
// Everything that belongs to a window or a queue is touched only by its owner
// thread, except PostMessage, PostThreadMessage, SendMessage and the reading
// calls (IsWindow, GetParent, GetWindowText, GetProp...), which any thread may
// call.
#pragma once

#include "Export.h"

#include <cstdint>
#include <functional>

#include "GdiTypes.h"
#include "Synchronization.h"
#include "Types.h"

struct HWND__;
using HWND = HWND__*;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using ATOM = WORD;

// Errors of this page.
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD ticks);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  // GetTickCount when it was posted (a timer's: when it was taken)
};
using LPMSG = MSG*;

// What WM_CREATE's lParam points to.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HWND hwndParent;
    UINT id;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// What WM_NOTIFY's lParam points to: the control, its id and the notification.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// The window class a window is made from: its procedure and its name.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    LPCSTR lpszClassName;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Buttons.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WORD BN_CLICKED = 0;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// WM_SIZE's wParam.
constexpr WPARAM SIZE_RESTORED = 0;

constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;

// Get/SetWindowLongPtr.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

// ShowWindow: SW_HIDE hides, every other command shows.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// GetWindow.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_CHILD = 5;

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
const HWND HWND_TOP = nullptr;
const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(MAKELONG(low, high)); }

// PeekMessage.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// The process's registered window messages ---------------------------------

// The message number of name, the same for every call with that name (letter
// case ignored) in the process: 0xC000 to 0xFFFF in the order of first
// registration. 0 with ERROR_INVALID_PARAMETER for a null or empty name, with
// ERROR_NOT_ENOUGH_MEMORY once the 16384 numbers are taken.
VELMORA_EXPORT UINT RegisterWindowMessage(const char* name);

// Windows ---------------------------------------------------------------

// A class of windows by name (letter case ignored); 0 with
// ERROR_CLASS_ALREADY_EXISTS when the name is taken, ERROR_INVALID_PARAMETER
// without a name or procedure. Only the name and procedure are used.
VELMORA_EXPORT ATOM RegisterClass(const WNDCLASS* windowClass);
// A window of the class on the calling thread. WM_CREATE is sent to it before
// this returns (lParam: the CREATESTRUCT); an answer of -1 destroys it and
// gives null. null with ERROR_CANNOT_FIND_WND_CLASS for an unknown class,
// ERROR_INVALID_WINDOW_HANDLE for a parent that is none. x, y are relative to
// the parent's client area.
VELMORA_EXPORT HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                   int width, int height, HWND parent, UINT id, LPVOID param);
// On the owner thread: sends WM_DESTROY to the window, destroys its children
// (each its WM_DESTROY and WM_NCDESTROY), sends it WM_NCDESTROY, then frees the
// handle, its timers and properties. FALSE with ERROR_ACCESS_DENIED from
// another thread.
VELMORA_EXPORT BOOL DestroyWindow(HWND window);
// Frees the window and its children at once, from any thread, sending
// nothing: for an object that goes away while its window lives (CWnd's
// destructor). FALSE for a stale handle.
VELMORA_EXPORT BOOL ReleaseWindowHandle(HWND window);
VELMORA_EXPORT BOOL IsWindow(HWND window);
// The parent; null for a top-level or stale window.
VELMORA_EXPORT HWND GetParent(HWND window);
VELMORA_EXPORT BOOL IsChild(HWND parent, HWND window);
// Siblings are in the order they were made: GW_HWNDFIRST, GW_HWNDLAST,
// GW_HWNDNEXT, GW_HWNDPREV of the window's siblings, GW_CHILD its first
// child; null when there is none.
VELMORA_EXPORT HWND GetWindow(HWND window, UINT command);
// The first child of window; with null, the first top-level window.
VELMORA_EXPORT HWND GetTopWindow(HWND window);
// The child window of parent with that id; null when none.
VELMORA_EXPORT HWND GetDlgItem(HWND parent, int id);
VELMORA_EXPORT int GetDlgCtrlID(HWND window);
// The id of the owner thread (0 for a stale handle); processId gets ours.
VELMORA_EXPORT DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

// GWLP_WNDPROC (owner thread only: ERROR_ACCESS_DENIED elsewhere), GWLP_ID,
// GWL_STYLE, GWL_EXSTYLE, GWLP_USERDATA: sets the value, answers the old one.
// 0 with ERROR_INVALID_INDEX for another index. Setting the style sends no
// message.
VELMORA_EXPORT LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);
VELMORA_EXPORT LONG_PTR GetWindowLongPtr(HWND window, int index);
// Calls proc with the message: the procedure a subclassing procedure replaced.
VELMORA_EXPORT LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What a window does with a message its procedure leaves: WM_CLOSE destroys
// it; everything else answers 0.
VELMORA_EXPORT LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Named values of a window (letter case ignored), freed with the window.
VELMORA_EXPORT BOOL SetProp(HWND window, LPCSTR name, HANDLE data);
VELMORA_EXPORT HANDLE GetProp(HWND window, LPCSTR name);
// Takes the value out: what it held, null when there was none.
VELMORA_EXPORT HANDLE RemoveProp(HWND window, LPCSTR name);

// The window's text, kept as given (no message is sent). GetWindowText copies
// at most size - 1 bytes and a NUL; both answer the length.
VELMORA_EXPORT BOOL SetWindowText(HWND window, LPCSTR text);
VELMORA_EXPORT int GetWindowText(HWND window, LPSTR buffer, int size);
VELMORA_EXPORT int GetWindowTextLength(HWND window);
// SW_HIDE clears WS_VISIBLE, the other commands set it; WM_SHOWWINDOW is sent
// when that changes. Answers whether it was visible.
VELMORA_EXPORT BOOL ShowWindow(HWND window, int command);
// WS_VISIBLE set on the window and every parent.
VELMORA_EXPORT BOOL IsWindowVisible(HWND window);
// Clears or sets WS_DISABLED, sending WM_ENABLE when that changes; answers
// whether it was disabled.
VELMORA_EXPORT BOOL EnableWindow(HWND window, BOOL enable);
VELMORA_EXPORT BOOL IsWindowEnabled(HWND window);
// Places the window (relative to its parent's client area); WM_MOVE when the
// place changes and WM_SIZE (SIZE_RESTORED, MAKELPARAM(width, height)) when
// the size does.
VELMORA_EXPORT BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// MoveWindow and ShowWindow in one call: SWP_NOMOVE, SWP_NOSIZE keep the
// place or size, SWP_SHOWWINDOW shows, SWP_HIDEWINDOW hides. There is no
// stacking order: after is not used.
VELMORA_EXPORT BOOL SetWindowPos(HWND window, HWND after, int x, int y, int width, int height, UINT flags);
// The place on the screen (the parents' places added up).
VELMORA_EXPORT BOOL GetWindowRect(HWND window, LPRECT rect);
// (0, 0, width, height): no frame.
VELMORA_EXPORT BOOL GetClientRect(HWND window, LPRECT rect);

// Messages ----------------------------------------------------------------

// The window's answer. 0 with ERROR_INVALID_WINDOW_HANDLE for a stale handle.
VELMORA_EXPORT LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message for the window's owner thread (a null window: the
// calling thread's queue). FALSE for a stale handle, a thread that ended or a
// full queue.
VELMORA_EXPORT BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message without window for thread; FALSE with
// ERROR_INVALID_THREAD_ID when that thread has no queue.
VELMORA_EXPORT BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT (wParam: exitCode) for the calling thread; it is taken after
// the posted messages, whatever the filter.
VELMORA_EXPORT void PostQuitMessage(int exitCode);

// Runs the messages other threads sent, then takes the first message of the
// calling thread's queue that passes the filter: window null: any; (HWND)-1:
// only the thread's own (no window); else that window's. first..last: the
// range of message numbers (0, 0: all). PM_REMOVE takes it out of the queue;
// PM_NOREMOVE leaves it (a timer's WM_TIMER stays due). FALSE when none.
VELMORA_EXPORT BOOL PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
// As PeekMessage with PM_REMOVE, waiting until a message passes; FALSE for
// WM_QUIT, TRUE otherwise.
VELMORA_EXPORT BOOL GetMessage(LPMSG msg, HWND window, UINT first, UINT last);
// Hands a message to its window's procedure (owner thread only) and answers
// its result; a WM_TIMER whose lParam is the TIMERPROC of a timer of this
// thread calls that instead. A message without window, for a stale window or
// with a TIMERPROC no timer has, is dropped (0).
VELMORA_EXPORT LRESULT DispatchMessage(const MSG* msg);

// Dispatches the calling thread's messages (sent, posted, timers) until
// condition answers true (tested before each message and wait: another
// thread that changes what it tests posts a message to wake the pump) or
// milliseconds pass (INFINITE: no limit); an empty condition waits for the
// time only, 0 ms dispatches what is there. A message without window and
// without TIMERPROC goes to threadMessage (when empty: dropped). WM_QUIT stops
// the pump and is posted again. TRUE when the condition was met.
VELMORA_EXPORT BOOL PumpMessagesUntil(const std::function<bool()>& condition, DWORD milliseconds,
                                      const std::function<void(const MSG&)>& threadMessage = {});

// MsgWaitForFd's answers.
constexpr DWORD MSGWAIT_FD = 0;       // the file descriptor is ready
constexpr DWORD MSGWAIT_MESSAGE = 1;  // a message was posted or a timer fell due
// MsgWaitForFd's events.
constexpr DWORD MSGWAIT_READ = 1;
constexpr DWORD MSGWAIT_WRITE = 2;

// For a blocking call that must also end on a message: waits until fd (none
// when negative) is ready for events, or something new is in the calling
// thread's queue, or milliseconds pass (INFINITE: no limit). Messages sent by
// other threads run meanwhile. "New": posted since the thread last looked at
// its queue (PeekMessage, GetMessage, this call's MSGWAIT_MESSAGE), or a timer
// that fell due since; so the caller looks at its queue (PeekMessage with its
// filter) after MSGWAIT_MESSAGE, and what it leaves there does not end the
// next wait. WAIT_TIMEOUT, or WAIT_FAILED with ERROR_INVALID_HANDLE for an fd
// that is not open.
VELMORA_EXPORT DWORD MsgWaitForFd(int fd, DWORD events, DWORD milliseconds);

// For a main loop that runs the calling thread's queue (a GTK main loop):
// handler is called, on the posting thread, after each message posted or sent
// to this thread; the loop then pumps (PumpMessagesUntil({}, 0)). Empty: none.
VELMORA_EXPORT void SetThreadWakeHandler(std::function<void()> handler);
// Milliseconds until the calling thread has something to run without a new
// post: 0 when messages wait or a timer is due, INFINITE without timers.
VELMORA_EXPORT DWORD GetThreadQueueTimeout();
// A descriptor readable when something arrived for the calling thread (a
// post, a send, an answer to its send); reading is left to this layer (each
// look at the queue empties it), so poll it and then pump. -1 when the system
// gave none.
VELMORA_EXPORT int GetThreadQueueFd();

// Timers --------------------------------------------------------------------

// A timer of the calling thread, every milliseconds (at least 10). window
// null: a thread timer; id is used only to change a thread timer with that
// id, else a new id is chosen; answers the id. With a window (of this thread:
// else 0, ERROR_ACCESS_DENIED), the timer (window, id), replacing one of the
// same id; answers id. Due, it gives WM_TIMER (wParam: id, lParam: proc) to
// the queue, which DispatchMessage hands to proc when set, else to the window.
VELMORA_EXPORT UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC proc);
// FALSE when the calling thread has no such timer.
VELMORA_EXPORT BOOL KillTimer(HWND window, UINT_PTR id);
