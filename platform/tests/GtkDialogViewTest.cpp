// Dialog models shown by GTK on a private X server (ctest runs this program
// under xvfb-run): the window follows its model, and the user's clicks,
// label edits, menu choices and closing reach the model.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "CButton.h"
#include "CDialog.h"
#include "CImageList.h"
#include "CListBox.h"
#include "CListCtrl.h"
#include "CMenu.h"
#include "GtkDialogView.h"
#include "GtkNotifier.h"

namespace {

// Keeps handling GTK events for about ms milliseconds rather than draining them once, because
// handlers and timeouts queue more events; the 2 ms sleep stops the loop from spinning.
void Pump(int ms = 150)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        g_usleep(2000);
    }
}

// Id 720 is what presenter.ViewOf looks up at the end. Control 30 starts with WS_DISABLED, so the
// first expected line shows "-" for it; 34 is a report list whose labels can be edited.
const DialogTemplate kViewSample{
    720,
    "Sample \xE9t\xE9",
    WS_POPUP,
    {0, 0, 200, 120},
    {
        {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON, {0, 0, 30, 12}},
        {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON, {32, 0, 62, 12}},
        {"BUTTON", "Menu", 30, BS_PUSHBUTTON | WS_DISABLED, {64, 0, 94, 12}},
        {"BUTTON", "Show test only", 31, BS_AUTOCHECKBOX, {96, 0, 150, 12}},
        {"STATIC", "note", 32, 0, {150, 0, 200, 12}},
        {"LISTBOX", "", 33, 0, {0, 14, 200, 50}},
        {"SysListView32", "", 34, LVS_REPORT | LVS_EDITLABELS, {0, 52, 200, 120}},
    },
};

// Takes labels that start with a digit; a click on 30 asks for a menu.
class ViewSampleDialog : public CDialog {
public:
    ViewSampleDialog() : CDialog(kViewSample) {}
    // Holds the command id that TrackPopupMenu returned; it stays 0 until the button with id 30 is
    // clicked.
    UINT menuChoice = 0;
    // A member rather than a local, so the image list given to the list control outlives
    // OnInitDialog.
    CImageList images;

protected:
    // Builds two columns and two rows. Row 0 uses image 0, the only image added; row 1 asks for
    // image 3, which the list does not have. So the view marks only row 0 with "*".
    BOOL OnInitDialog() override
    {
        auto* list = GetControl<CListCtrl>(34);
        list->InsertColumn(0, "Value", LVCFMT_LEFT, 50);
        list->InsertColumn(1, "Name");
        CBitmap disc;
        const DWORD pixels[4] = {0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF};
        images.Create(2, 2, ILC_MASK | ILC_COLOR32, 1, 0);
        disc.CreateBitmap(2, 2, 1, 32, pixels);
        images.Add(&disc, RGB(255, 255, 255));
        list->SetImageList(&images, LVSIL_SMALL);
        list->InsertItem(0, "1", 0);
        list->SetItemText(0, 1, "TraceLevel");
        list->InsertItem(1, "unused", 3);
        list->SetItemText(1, 1, "VoiceSpeed");
        return TRUE;
    }
    // Only id 30 is handled here; every other command returns FALSE and is left unhandled by this
    // override.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        if (LOWORD(static_cast<DWORD>(wParam)) != 30) return FALSE;
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, 1, "Modifications du profil attendues");
        menu.AppendMenu(MF_STRING, 2, "Trace");
        RECT r{};
        GetDlgItem(30)->GetWindowRect(&r);
        // With TPM_RETURNCMD, the chosen item's id (1 or 2) comes back as the return value; the
        // menu is placed at the button's lower-left corner.
        menuChoice = menu.TrackPopupMenu(TPM_RETURNCMD, r.left, r.bottom, this);
        return TRUE;
    }
    // Treats every notification as the end of a label edit: the result is nonzero only when the
    // new text starts with a digit, so "3" is accepted and "x" is refused.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
        *result = info->item.pszText && info->item.pszText[0] >= '0' && info->item.pszText[0] <= '9';
        return TRUE;
    }
};

}  // namespace

// The window shows the model's caption, texts, states, checks and rows, and
// follows it; clicks, checks, label edits and closing reach the model.
TEST(CGtkDialogView, FollowsItsModel)
{
    // gtk_init_check returns false without a display instead of exiting, so the test stops with
    // this message.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: this test runs under xvfb-run (Debian package xvfb)";
    ViewSampleDialog dialog;
    ASSERT_TRUE(dialog.Create());
    // Made after Create, while the dialog is not shown yet, so the window starts hidden.
    CGtkDialogView view(dialog);
    EXPECT_EQ(view.ShownTitle(), CString("Sample \xE9t\xE9"));
    EXPECT_FALSE(view.ShownVisible());
    dialog.ShowWindow(SW_SHOW);
    // Sync passes the now-shown state to GTK, and Pump lets the window map before ShownVisible is
    // read.
    view.Sync();
    Pump();
    EXPECT_TRUE(view.ShownVisible());
    EXPECT_EQ(CGtkDialogView::FromHandle(dialog.m_hWnd), &view);

    struct Step {
        const char* name;
        std::function<void()> act;
        std::string expected;  // title|30 state|31 check|note|list box lines|cells
    };
    CListBox* lines = dialog.GetControl<CListBox>(33);
    CListCtrl* rows = dialog.GetControl<CListCtrl>(34);
    // Flattens what GTK shows into the format of Step.expected: the title, "e" or "-" for 30's
    // sensitivity, "x" or "o" for 31's check, 32's text, the list box's row count, then each list
    // row as "col0,col1", with "*" added when it shows an image, each row ending in ";".
    const auto shown = [&] {
        std::string s = std::string(view.ShownTitle().c_str()) + "|" + (view.ShownSensitive(30) ? "e" : "-") + "|" +
                        (view.ShownChecked(31) ? "x" : "o") + "|" + view.ShownText(32).c_str() + "|" +
                        std::to_string(view.ShownRowCount(33)) + "|";
        for (int r = 0; r < view.ShownRowCount(34); ++r)
            s += std::string(view.ShownCell(34, r, 0).c_str()) + "," + view.ShownCell(34, r, 1).c_str() +
                 (view.ShownImage(34, r) ? "*" : "") + ";";
        return s;
    };
    // Emits the click on the GTK widget, as a user would, rather than changing the model directly.
    const auto click = [&](int id) { gtk_button_clicked(GTK_BUTTON(view.GetControlWidget(id))); };
    // Takes the text renderer as the last cell of column 0, after any image cell, then emits
    // "edited" with the row number as the tree path, which acts like a user finishing an in-place
    // edit.
    const auto edit = [&](int row, const char* text) {
        GtkTreeView* tree = GTK_TREE_VIEW(view.GetControlWidget(34));
        GtkTreeViewColumn* column = gtk_tree_view_get_column(tree, 0);
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
        GtkCellRenderer* text_cell = GTK_CELL_RENDERER(g_list_last(cells)->data);
        g_list_free(cells);
        const std::string path = std::to_string(row);
        g_signal_emit_by_name(text_cell, "edited", path.c_str(), text);
    };
    // Each step acts, pumps events, then compares. The two edit steps show that the model's
    // OnNotify decides: "3" replaces "1", and "x" leaves the "3" in place.
    const Step steps[] = {
        {"as made", nullptr, "Sample \xE9t\xE9|-|o|note|0|1,TraceLevel*;unused,VoiceSpeed;"},
        {"the model changes", [&] {
             dialog.SetWindowText("Other");
             dialog.GetDlgItem(30)->EnableWindow(TRUE);
             dialog.GetDlgItem(32)->SetWindowText("Rerorovid : ligne");
             lines->AddString("line 1\n");
             lines->AddString("line 2\n");
             rows->SetItemText(1, 0, "7");
         }, "Other|e|o|Rerorovid : ligne|2|1,TraceLevel*;7,VoiceSpeed;"},
        {"the box clicked", [&] { click(31); }, "Other|e|x|Rerorovid : ligne|2|1,TraceLevel*;7,VoiceSpeed;"},
        {"a label taken", [&] { edit(0, "3"); }, "Other|e|x|Rerorovid : ligne|2|3,TraceLevel*;7,VoiceSpeed;"},
        {"a label refused", [&] { edit(0, "x"); }, "Other|e|x|Rerorovid : ligne|2|3,TraceLevel*;7,VoiceSpeed;"},
        {"columns replaced", [&] {
             rows->DeleteAllItems();
             // DeleteColumn returns false once no column is left, so the empty loop removes every
             // column.
             while (rows->DeleteColumn(0)) {
             }
             rows->InsertColumn(0, "Activity");
             rows->InsertItem(0, "Dialogue");
         }, "Other|e|x|Rerorovid : ligne|2|Dialogue,;"},
    };
    for (const Step& s : steps) {
        if (s.act) s.act();
        Pump();
        EXPECT_EQ(shown(), s.expected) << s.name;
    }
    EXPECT_EQ(view.ShownColumnTitle(34, 0), CString("Activity"));
    EXPECT_EQ(view.ShownCell(33, 1, 0), CString("line 2"));
    // The GTK click on 31 reached the model as a check.
    EXPECT_EQ(dialog.IsDlgButtonChecked(31), static_cast<UINT>(BST_CHECKED));

    // A pop-up menu below its button, chosen in GTK.
    CGtkNotifier notifier;
    SetNotifier(&notifier);
    // TrackPopupMenu waits inside click(30) for a choice, so the handler only arms a 50 ms
    // timeout. The timeout activates the second item, whose id, 2, becomes menuChoice.
    notifier.SetMenuShownHandler([](GtkMenu* menu, const CMenu&) {
        g_timeout_add(50, +[](gpointer data) -> gboolean {
            GList* items = gtk_container_get_children(GTK_CONTAINER(data));
            gtk_menu_shell_activate_item(GTK_MENU_SHELL(data), GTK_WIDGET(g_list_nth_data(items, 1)), TRUE);
            g_list_free(items);
            return G_SOURCE_REMOVE;
        }, menu);
    });
    click(30);
    EXPECT_EQ(dialog.menuChoice, 2u);
    // Cleared so that no later menu is answered by this handler.
    notifier.SetMenuShownHandler(nullptr);

    // Closing the window: WM_CLOSE, which hides a modeless dialog.
    gtk_window_close(view.GetWindow());
    Pump();
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_FALSE(view.ShownVisible());

    // A modal run: shown by the notifier until OK.
    ViewSampleDialog modal;
    bool shownModal = false;
    // DoModal blocks, so the check happens in the handler; the handler's click on OK is what ends
    // the run with IDOK.
    notifier.SetModalShownHandler([&](CGtkDialogView& v) {
        Pump();
        shownModal = v.ShownVisible() && v.ShownRowCount(34) == 2;
        gtk_button_clicked(GTK_BUTTON(v.GetControlWidget(IDOK)));
    });
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_TRUE(shownModal);
    notifier.SetModalShownHandler(nullptr);
    // Unset so the presenter part below runs without the notifier.
    SetNotifier(nullptr);

    // A presenter finds the dialogs of the thread: this one has its view.
    CGtkDialogPresenter presenter;
    ViewSampleDialog other;
    ASSERT_TRUE(other.Create());
    // Refresh scans the thread's dialogs. With other created, ViewOf(720) finds a view; after
    // DestroyWindow, a second Refresh drops it.
    presenter.Refresh();
    EXPECT_NE(presenter.ViewOf(720), nullptr);
    // The first dialog still maps to the view made for it above.
    EXPECT_EQ(CGtkDialogView::FromHandle(dialog.m_hWnd), &view);
    other.DestroyWindow();
    presenter.Refresh();
    EXPECT_EQ(presenter.ViewOf(720), nullptr);
}

// The folder chooser: the text above the folders only when there is one;
// the folder chosen comes back Windows-style; a cancel gives false.
TEST(CGtkDialogView, FolderChooser)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: this test runs under xvfb-run (Debian package xvfb)";
    CGtkNotifier notifier;
    struct Case {
        const char* title;
        int response;
        bool chosen;
        bool titleShown;
    };
    // The empty title expects no "folder-title" widget, and the cancel case expects ChooseFolder
    // to return false.
    const Case cases[] = {
        {"Select the directory that will contain the file.", GTK_RESPONSE_ACCEPT, true, true},
        {"", GTK_RESPONSE_ACCEPT, true, false},
        {"t", GTK_RESPONSE_CANCEL, false, true},
    };
    for (const Case& c : cases) {
        // Passed to the timeout callback by pointer; the callback writes titleShown and ticks.
        struct Answer {
            int response;
            bool titleShown = false;
            int ticks = 0;
        } answer{c.response};
        // The chooser shown: its folder set, then, a little later, answered.
        g_timeout_add(100, +[](gpointer data) -> gboolean {
            auto* a = static_cast<Answer*>(data);
            GtkWidget* chooser = nullptr;
            GList* windows = gtk_window_list_toplevels();
            for (GList* it = windows; it; it = it->next)
                if (GTK_IS_FILE_CHOOSER_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data)))
                    chooser = GTK_WIDGET(it->data);
            g_list_free(windows);
            if (!chooser) return G_SOURCE_CONTINUE;
            if (a->ticks++ == 0) {
                GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(chooser))));
                for (GList* ch = children; ch; ch = ch->next)
                    if (!g_strcmp0(gtk_widget_get_name(GTK_WIDGET(ch->data)), "folder-title")) a->titleShown = true;
                g_list_free(children);
                gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), "/tmp");
                return G_SOURCE_CONTINUE;
            }
            if (a->ticks < 5) return G_SOURCE_CONTINUE;
            gtk_dialog_response(GTK_DIALOG(chooser), a->response);
            return G_SOURCE_REMOVE;
        }, &answer);
        CFolderRequest request;
        request.title = c.title;
        // A Windows-style selection; a chosen folder must come back in the same form, beginning
        // with C:\.
        request.selection = "C:\\";
        EXPECT_EQ(notifier.ChooseFolder(request), c.chosen) << c.title;
        EXPECT_EQ(answer.titleShown, c.titleShown) << c.title;
        if (c.chosen) {
            EXPECT_EQ(request.path.Left(3), CString("C:\\")) << c.title;
        }
    }
}
