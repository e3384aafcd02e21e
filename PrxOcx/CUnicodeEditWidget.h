// The GTK 3 presentation of a CxUnicodeEdit: an area that shows the box's
// memory picture and its caret, beside a vertical scroll bar that mirrors
// the box's, with the keyboard, input-method text, mouse, focus and size
// forwarded to the box. The box stays the caller's and outlives the widget;
// the widget can go into any container (a GtkOverlay over a page, a GtkFixed).
#pragma once

#include <memory>

#include "CxUnicodeEdit.h"

typedef struct _GtkWidget GtkWidget;

class CUnicodeEditWidget {
public:
    // On GTK's thread, after gtk_init. Takes the box's invalidate handler.
    explicit CUnicodeEditWidget(CxUnicodeEdit& edit);
    // Destroys the widget (it leaves its container) and gives the handler back.
    ~CUnicodeEditWidget();
    CUnicodeEditWidget(const CUnicodeEditWidget&) = delete;
    CUnicodeEditWidget& operator=(const CUnicodeEditWidget&) = delete;

    // The widget to place; the caller's container holds its own reference.
    GtkWidget* GetWidget() const;
    // The area that shows the text and takes the focus.
    GtkWidget* GetTextArea() const;
    // The scroll bar (shown while the box shows one).
    GtkWidget* GetScrollBar() const;
    CxUnicodeEdit& GetEdit() const { return m_Edit; }
    // The size asked of the container, in pixels.
    void SetSize(int width, int height);
    // Pictures painted so far (for tests).
    int GetPaintCount() const;

    struct Impl;

private:
    CxUnicodeEdit& m_Edit;
    std::unique_ptr<Impl> m_pImpl;
};
