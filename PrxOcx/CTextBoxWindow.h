// A Unicode text box of the page: the edit window with what its window
// adds (its place in the page, shown or hidden). The page site presents it.
#pragma once

#include <functional>

#include "CxUnicodeEdit.h"

class CTextBoxWindow : public CxUnicodeEdit {
public:
    // What changed, for the presentation.
    enum CHANGE { CREATED, MOVED, SHOWN, PAINTED, FOCUS };
    using ChangeHandler = std::function<void(CTextBoxWindow& box, CHANGE change)>;

    // factory: the box's drawing surfaces (none: Cairo images).
    CTextBoxWindow(ChangeHandler handler, DCFactory factory = {});
    ~CTextBoxWindow() override;

    // The window at rect (page pixels); its drawing surface is limited to
    // maxWidth by maxHeight, the page's size: no part of a box beyond the
    // page is ever seen.
    BOOL CreateBox(DWORD style, const RECT& rect, int maxWidth, int maxHeight);
    bool HasWindow() const { return m_hasWindow; }
    void MoveWindow(const RECT& rect, int maxWidth, int maxHeight);
    void ShowWindow(bool show);
    bool IsWindowVisible() const { return m_visible; }
    const RECT& GetWindowRect() const { return m_rect; }
    // Focus changes, as the window manager reports them.
    void SetFocusState(bool focus);

private:
    static RECT Limit(const RECT& rect, int maxWidth, int maxHeight);
    void Notify(CHANGE change);

    ChangeHandler m_handler;
    RECT m_rect{0, 0, 0, 0};
    bool m_hasWindow = false;
    bool m_visible = false;
};
