// A hook on a window that is not ours: it sees the window's messages before
// the window's own procedure. Several hooks, from any number of pages, chain
// on one window: the one hooked last sees a message first, then passes it on
// with Default. The chain is anchored in the window's property "HookWnd_P".
// Hooking and unhooking happen on the window's thread.
#pragma once

#include "Types.h"
#include "WindowMessages.h"

class CHookWnd {
public:
    static constexpr char PROPERTY[] = "HookWnd_P";

    CHookWnd() = default;
    // A hook still attached is unhooked, so its window never calls a hook
    // that is gone.
    virtual ~CHookWnd();
    CHookWnd(const CHookWnd&) = delete;
    CHookWnd& operator=(const CHookWnd&) = delete;

    // Records the window (null: none) and links the hook in.
    void HookWindow(HWND window);
    void Unhook();
    bool IsHooked() const { return m_hWnd != nullptr; }
    HWND GetHookedWindow() const { return m_hWnd; }

    // The message being handled; the base passes it on.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The message being handled, to the next hook, at the end of the chain to
    // the window's own procedure.
    LRESULT Default();

private:
    static LRESULT HookWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Link();
    void Unlink();

    HWND m_hWnd = nullptr;
    WNDPROC m_oldWndProc = nullptr;
    CHookWnd* m_pNext = nullptr;
};
