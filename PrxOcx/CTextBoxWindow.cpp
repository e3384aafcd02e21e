/*
 * Wraps the Unicode edit box with a page rectangle and a shown flag, and reports each change to
 * the handler given at construction. CreateBox and MoveWindow keep the unclipped page rectangle
 * but size the drawing surface to that rectangle clamped to the page. The handler hears nothing
 * until Create succeeds, because Notify checks m_hasWindow.
 */
#include "CTextBoxWindow.h"

#include <algorithm>

CTextBoxWindow::CTextBoxWindow(ChangeHandler handler, DCFactory factory)
    : CxUnicodeEdit(std::move(factory)), m_handler(std::move(handler))
{
    // Every invalidation of the edit is reported as PAINTED, so the presentation can redraw.
    SetInvalidateHandler([this] { Notify(PAINTED); });
}

CTextBoxWindow::~CTextBoxWindow() = default;

RECT CTextBoxWindow::Limit(const RECT& rect, int maxWidth, int maxHeight)
{
    // The subtraction is done in long long so right - left cannot overflow, and a maximum below 1
    // is raised to 1. For example, left -100, right 900 and maxWidth 640 give width 640, and a
    // reversed rectangle gives 0.
    const long long width = std::clamp<long long>(static_cast<long long>(rect.right) - rect.left, 0, std::max(1, maxWidth));
    const long long height =
        std::clamp<long long>(static_cast<long long>(rect.bottom) - rect.top, 0, std::max(1, maxHeight));
    return RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
}

BOOL CTextBoxWindow::CreateBox(DWORD style, const RECT& rect, int maxWidth, int maxHeight)
{
    m_rect = rect;
    m_visible = true;
    // m_rect and m_visible are set even if Create fails, but CREATED goes out only on success.
    if (!Create(style, Limit(rect, maxWidth, maxHeight), nullptr, 2)) return FALSE;
    m_hasWindow = true;
    Notify(CREATED);
    return TRUE;
}

void CTextBoxWindow::MoveWindow(const RECT& rect, int maxWidth, int maxHeight)
{
    m_rect = rect;
    const RECT client = Limit(rect, maxWidth, maxHeight);
    OnSize(client.right, client.bottom);
    Notify(MOVED);
}

void CTextBoxWindow::ShowWindow(bool show)
{
    if (m_visible == show) return;
    m_visible = show;
    Notify(SHOWN);
}

void CTextBoxWindow::SetFocusState(bool focus)
{
    // A report that matches the current focus is dropped, so FOCUS fires once per real change.
    if (focus == HasFocus()) return;
    if (focus)
        OnSetFocus();
    else
        OnKillFocus();
    Notify(FOCUS);
}

void CTextBoxWindow::Notify(CHANGE change)
{
    if (m_hasWindow && m_handler) m_handler(*this, change);
}
