// GTK 3 presents a dialog model (CDialog): a window of the template's size
// (dialog units as the 8-point dialog font gives them) whose controls sit
// where the template puts them: push buttons, check boxes and radio buttons,
// list boxes and list controls as tree views (a list control's images and
// label editing included), other controls as labels. Texts go from the ANSI
// code page to UTF-8. Sync brings the window up to the model (caption,
// shown or hidden, texts, enabled states, checks, columns and rows); it runs
// after each user event and every 100 ms. The user's clicks, label edits
// and closing reach the model as its own input. On GTK's thread, after
// gtk_init, which is also the thread of the dialogs (platform_gtk only).
#pragma once

#include "Export.h"

#include <functional>
#include <memory>
#include <vector>

#include "CString.h"
#include "CWnd.h"

class CDialog;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

class VELMORA_EXPORT CGtkDialogView {
public:
    // The dialog must be made (Create) and outlive the view.
    explicit CGtkDialogView(CDialog& dialog, GtkWindow* transientFor = nullptr);
    ~CGtkDialogView();
    CGtkDialogView(const CGtkDialogView&) = delete;
    CGtkDialogView& operator=(const CGtkDialogView&) = delete;

    void Sync();
    GtkWindow* GetWindow() const;
    CDialog& GetDialog() const;
    // The dialog's window when the view was made.
    HWND GetHandle() const;
    // Closing the window by the user: the handler, else WM_CLOSE to the dialog.
    void SetCloseHandler(std::function<void()> handler);
    // The widget that presents control id; null when none.
    GtkWidget* GetControlWidget(int id) const;
    // The widget of the control at (x, y) of its lower-left corner
    // (screen coordinates of the window layer); null when none.
    GtkWidget* ControlWithLowerLeft(int x, int y) const;

    // What the window shows.
    CString ShownTitle() const;
    bool ShownVisible() const;
    bool ShownSensitive(int id) const;
    CString ShownText(int id) const;  // a button's or a label's text
    bool ShownChecked(int id) const;
    int ShownRowCount(int id) const;
    int ShownColumnCount(int id) const;
    CString ShownColumnTitle(int id, int column) const;
    CString ShownCell(int id, int row, int column) const;
    // A list control's row shows an image.
    bool ShownImage(int id, int row) const;

    // The view of a dialog's window; null when none.
    static CGtkDialogView* FromHandle(HWND window);
    // Sync of every view.
    static void SyncAll();

    struct Widgets;

private:
    std::unique_ptr<Widgets> m_w;
};

// A view for every dialog of the thread's windows, made as they come (the
// top-level ones and the pop-ups they own; a dialog run modally has its own).
class VELMORA_EXPORT CGtkDialogPresenter {
public:
    CGtkDialogPresenter() = default;
    ~CGtkDialogPresenter();
    CGtkDialogPresenter(const CGtkDialogPresenter&) = delete;
    CGtkDialogPresenter& operator=(const CGtkDialogPresenter&) = delete;

    // Views for the dialogs that have none; the views of windows gone dropped.
    void Refresh();
    // The view of the dialog made from that template; null when none.
    CGtkDialogView* ViewOf(UINT templateId) const;
    // Drops every view.
    void Clear();

private:
    std::vector<std::unique_ptr<CGtkDialogView>> m_views;
};

// The window layer's dialog units in pixels (the 8-point dialog font).
VELMORA_EXPORT int DialogUnitsToPixelsX(int units);
VELMORA_EXPORT int DialogUnitsToPixelsY(int units);
