// The checker's window: GTK 3 presents the dialog model (buttons, the
// four-column file list, the vertical progress bar, the information text,
// dropped files) and forwards the user's events to it. The model's posted
// messages are dispatched from GTK's main loop.
#pragma once

#include <memory>

#include "CListcheckDlg.h"
#include "CString.h"
#include "MessageQueue.h"

typedef struct _GtkWindow GtkWindow;

class CListcheckWindow {
public:
    // On GTK's thread, after gtk_init.
    CListcheckWindow(CListcheckDlg& dlg, CMessageQueue& queue);
    ~CListcheckWindow();
    CListcheckWindow(const CListcheckWindow&) = delete;
    CListcheckWindow& operator=(const CListcheckWindow&) = delete;

    void Show();
    GtkWindow* GetWindow() const;

    // What the window shows, for tests.
    int ShownRowCount() const;
    CString ShownText(int row, int column) const;
    bool ShownSensitive(int id) const;
    bool ShownVisible(int id) const;
    CString ShownInfo() const;
    bool ShownRowSelected(int row) const;

    struct Widgets;

private:
    std::unique_ptr<Widgets> m_w;
};

// The window on a list (empty: none) until the user quits: GTK set up, its
// notifier installed; the exit status. 2 when no display can be opened.
int RunListcheckWindow(const CString& fileName);
