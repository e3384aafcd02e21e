/*
 * Mirrors a CListcheckDlg in a GTK 3 window and feeds the user's clicks, row selections, row
 * activations, close requests and dropped files back to the model's handlers. The constructor
 * builds the widgets and installs two hooks. The first is the model's change handler, which sends
 * each Change to a Widgets method that re-reads the model. The second is a wake handler on the
 * message queue, which schedules at most one idle dispatch at a time through a shared Pump. The
 * destructor removes both hooks and clears the pump's queue pointer before it destroys the
 * widgets, so an idle call that is already scheduled finds no queue. RunListcheckWindow runs GTK's
 * loop until the dialog ends, then drains the queue until no worker is busy.
 */
#include "CListcheckWindow.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "CStringArray.h"
#include "GtkNotifier.h"
#include "PathMap.h"

namespace {

// GTK labels and store cells take UTF-8, so every text the model gives passes through here before
// it is shown.
std::string Utf8(const CString& text) { return PathTextToUtf8(text.c_str()); }

// Dispatches the queue from GTK's main loop; outlives the window for the
// idle calls already scheduled.
struct Pump {
    CMessageQueue* queue = nullptr;  // null once the window is gone
    bool scheduled = false;          // touched under lock
    std::mutex lock;
};

// The data is a heap copy of the shared pointer, made by the wake handler, so the Pump outlives
// the window for as long as this call is pending. The flag is cleared before dispatching: a
// message posted during the dispatch can then schedule the next idle call instead of being left
// waiting. The call deletes its copy and returns G_SOURCE_REMOVE, so each scheduling runs once.
gboolean DispatchIdle(gpointer data)
{
    auto* pump = static_cast<std::shared_ptr<Pump>*>(data);
    {
        std::lock_guard<std::mutex> hold((*pump)->lock);
        (*pump)->scheduled = false;
    }
    // The queue pointer is written only on GTK's thread, in the constructor and the destructor,
    // and this idle callback runs on that same thread, so the pointer is read without the lock.
    if ((*pump)->queue) (*pump)->queue->DispatchPending();
    delete pump;
    return G_SOURCE_REMOVE;
}

}  // namespace

// The signal callbacks receive this block as their user data. It lives behind the window's
// unique_ptr, so its address stays fixed while they are connected.
struct CListcheckWindow::Widgets {
    CListcheckDlg* dlg = nullptr;
    std::shared_ptr<Pump> pump;
    GtkWidget* window = nullptr;
    GtkWidget* info = nullptr;
    GtkWidget* progress = nullptr;
    GtkWidget* view = nullptr;
    GtkListStore* store = nullptr;
    struct ButtonOf {
        int id;
        GtkWidget* widget;
    };
    std::vector<ButtonOf> buttons;
    // True while SyncSelection changes the GTK selection, so that the "changed" handler does not
    // echo the model's own change back into SelectItem.
    bool syncingSelection = false;

    // Linear search over the five buttons; it returns null for ids without a button, such as
    // IDC_PROGRESS, IDC_INFO and IDC_FILELIST.
    GtkWidget* Button(int id) const
    {
        for (const ButtonOf& b : buttons)
            if (b.id == id) return b.widget;
        return nullptr;
    }

    void ShowControl(int id)
    {
        const CListcheckControl& c = dlg->GetControl(id);
        // For the progress bar only the visibility is mirrored; its enabled state is ignored.
        if (id == IDC_PROGRESS) {
            gtk_widget_set_visible(progress, c.visible);
            return;
        }
        // Ids without a button (the file list and the information text) change nothing here.
        if (GtkWidget* b = Button(id)) {
            gtk_widget_set_visible(b, c.visible);
            gtk_widget_set_sensitive(b, c.enabled);
        }
    }

    void SetRow(GtkTreeIter* iter, int item)
    {
        const CListcheckItem& it = dlg->GetItem(item);
        // Column 4 keeps the item's data as a guint; no view column displays it.
        gtk_list_store_set(store, iter, 0, Utf8(it.text[0]).c_str(), 1, Utf8(it.text[1]).c_str(), 2,
                           Utf8(it.text[2]).c_str(), 3, Utf8(it.text[3]).c_str(), 4, static_cast<guint>(it.data), -1);
    }

    // Rows already in the store are left as they are; only Change::item rewrites one. For example,
    // with 3 rows and 5 items, rows 3 and 4 are appended. With 3 rows and 2 items, or with none,
    // the store is cleared and rebuilt from row 0.
    void SyncItems()
    {
        const int rows = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr);
        const int count = dlg->GetItemCount();
        int from = rows;
        if (count < rows || count == 0) {
            gtk_list_store_clear(store);
            from = 0;
        }
        for (int i = from; i < count; ++i) {
            GtkTreeIter iter;
            gtk_list_store_append(store, &iter);
            SetRow(&iter, i);
        }
    }

    void SyncItem(int item)
    {
        GtkTreeIter iter;
        // An item beyond the store's rows is silently ignored.
        if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &iter, nullptr, item)) SetRow(&iter, item);
    }

    void SyncSelection(int item)
    {
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
        GtkTreePath* path = gtk_tree_path_new_from_indices(item, -1);
        syncingSelection = true;
        if (dlg->GetItem(item).selected) gtk_tree_selection_select_path(selection, path);
        else gtk_tree_selection_unselect_path(selection, path);
        syncingSelection = false;
        gtk_tree_path_free(path);
    }

    void ScrollTo(int item)
    {
        // Ignores -1 (nothing scrolled yet) and items the store does not hold yet.
        if (item < 0 || item >= gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr)) return;
        GtkTreePath* path = gtk_tree_path_new_from_indices(item, -1);
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view), path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
    }

    void SyncProgress()
    {
        const int range = dlg->GetProgressRange();
        // Range 40 and position 10 give a fraction of 0.25; a range of 0 shows an empty bar
        // instead of dividing by zero.
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress),
                                      range > 0 ? static_cast<double>(dlg->GetProgressPos()) / range : 0.0);
    }

    void OnChange(CListcheckDlg::Change what, int index, int)
    {
        switch (what) {
        case CListcheckDlg::Change::control: ShowControl(index); break;
        case CListcheckDlg::Change::items: SyncItems(); break;
        case CListcheckDlg::Change::item: SyncItem(index); break;
        case CListcheckDlg::Change::selection: SyncSelection(index); break;
        case CListcheckDlg::Change::scrolled: ScrollTo(index); break;
        case CListcheckDlg::Change::info:
            gtk_label_set_text(GTK_LABEL(info), Utf8(dlg->GetInfoText()).c_str());
            break;
        case CListcheckDlg::Change::progress: SyncProgress(); break;
        // Nothing to mirror here; RunListcheckWindow polls HasEnded.
        case CListcheckDlg::Change::ended: break;
        }
    }
};

CListcheckWindow::CListcheckWindow(CListcheckDlg& dlg, CMessageQueue& queue) : m_w(std::make_unique<Widgets>())
{
    Widgets* w = m_w.get();
    w->dlg = &dlg;
    w->pump = std::make_shared<Pump>();
    w->pump->queue = &queue;
    std::weak_ptr<Pump> weak = w->pump;
    // Holds the pump weakly and flips the scheduled flag under the lock, so at most one idle
    // dispatch is pending however many times the queue wakes.
    queue.SetWakeHandler([weak] {
        const std::shared_ptr<Pump> pump = weak.lock();
        if (!pump) return;
        {
            std::lock_guard<std::mutex> hold(pump->lock);
            if (pump->scheduled) return;
            pump->scheduled = true;
        }
        // The copy handed to GLib keeps the Pump alive until DispatchIdle deletes it.
        g_idle_add(DispatchIdle, new std::shared_ptr<Pump>(pump));
    });

    w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(w->window), "Listcheck");
    gtk_window_set_default_size(GTK_WINDOW(w->window), 760, 440);

    GtkWidget* outer = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(outer), 8);
    gtk_container_add(GTK_CONTAINER(w->window), outer);

    w->progress = gtk_progress_bar_new();
    gtk_orientable_set_orientation(GTK_ORIENTABLE(w->progress), GTK_ORIENTATION_VERTICAL);
    // Inverted, the vertical bar fills from the bottom up.
    gtk_progress_bar_set_inverted(GTK_PROGRESS_BAR(w->progress), TRUE);
    // Kept out of Show's gtk_widget_show_all, so only ShowControl decides whether the bar is
    // visible.
    gtk_widget_set_no_show_all(w->progress, TRUE);
    gtk_box_pack_start(GTK_BOX(outer), w->progress, FALSE, FALSE, 0);

    GtkWidget* middle = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_box_pack_start(GTK_BOX(outer), middle, TRUE, TRUE, 0);
    w->info = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(w->info), 0);
    gtk_box_pack_start(GTK_BOX(middle), w->info, FALSE, FALSE, 0);

    // Four text columns for the model's columns, plus a uint column for each item's data.
    w->store = gtk_list_store_new(5, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_UINT);
    w->view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(w->store));
    static const char* const kTitles[CListcheckDlg::kColumns] = {"CRC", "Size (bytes)", "Path", "Verify"};
    for (int c = 0; c < CListcheckDlg::kColumns; ++c) {
        GtkCellRenderer* cell = gtk_cell_renderer_text_new();
        // The CRC and size columns are right-aligned.
        if (c < 2) g_object_set(cell, "xalign", 1.0, nullptr);
        GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(kTitles[c], cell, "text", c, nullptr);
        gtk_tree_view_column_set_resizable(column, TRUE);
        gtk_tree_view_append_column(GTK_TREE_VIEW(w->view), column);
    }
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(w->view)), GTK_SELECTION_MULTIPLE);
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scroller), w->view);
    gtk_box_pack_start(GTK_BOX(middle), scroller, TRUE, TRUE, 0);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_box_pack_start(GTK_BOX(outer), column, FALSE, FALSE, 0);
    static const int kButtonIds[] = {IDOK, IDC_VERIFY, IDC_CORRECT, IDC_NEXTERROR, IDCANCEL};
    for (const int id : kButtonIds) {
        GtkWidget* b = gtk_button_new_with_label(Utf8(dlg.GetControl(id).caption).c_str());
        // Like the progress bar, a button's visibility comes only from the model.
        gtk_widget_set_no_show_all(b, TRUE);
        // The id travels on the button so that one shared clicked callback can pick the model's
        // handler.
        g_object_set_data(G_OBJECT(b), "control-id", GINT_TO_POINTER(id));
        g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer data) {
                             auto* widgets = static_cast<Widgets*>(data);
                             switch (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "control-id"))) {
                             case IDOK: widgets->dlg->OnOK(); break;
                             case IDC_VERIFY: widgets->dlg->OnVerify(); break;
                             case IDC_CORRECT: widgets->dlg->OnCorrect(); break;
                             case IDC_NEXTERROR: widgets->dlg->OnNextError(); break;
                             case IDCANCEL: widgets->dlg->OnCancel(); break;
                             }
                         }),
                         w);
        gtk_box_pack_start(GTK_BOX(column), b, FALSE, FALSE, 0);
        w->buttons.push_back({id, b});
    }
    // The load button becomes the window's default, so Enter triggers it.
    gtk_widget_set_can_default(w->Button(IDOK), TRUE);
    gtk_window_set_default(GTK_WINDOW(w->window), w->Button(IDOK));

    // One "changed" signal can cover several rows, so the handler compares every row with the
    // model and calls SelectItem only where they differ; each change costs a pass over all items.
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(w->view)), "changed",
                     G_CALLBACK(+[](GtkTreeSelection* selection, gpointer data) {
                         auto* widgets = static_cast<Widgets*>(data);
                         if (widgets->syncingSelection) return;
                         for (int i = 0; i < widgets->dlg->GetItemCount(); ++i) {
                             GtkTreePath* path = gtk_tree_path_new_from_indices(i, -1);
                             const bool selected = gtk_tree_selection_path_is_selected(selection, path);
                             gtk_tree_path_free(path);
                             if (selected != widgets->dlg->GetItem(i).selected) widgets->dlg->SelectItem(i, selected);
                         }
                     }),
                     w);
    // A double-click, or Enter on a row, verifies the selected items.
    g_signal_connect(w->view, "row-activated",
                     G_CALLBACK(+[](GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer data) {
                         static_cast<Widgets*>(data)->dlg->OnDblClkFileList();
                     }),
                     w);
    // Closing the window goes through OnCancel like the quit button; returning TRUE keeps GTK from
    // destroying the window here, and the destructor destroys it.
    g_signal_connect(w->window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* widgets = static_cast<Widgets*>(data);
                         widgets->dlg->OnCancel();
                         return TRUE;  // the dialog's end closes the window
                     }),
                     w);

    static GtkTargetEntry kUris[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    // Accepts a uri-list dropped on the window, as a copy.
    gtk_drag_dest_set(w->window, GTK_DEST_DEFAULT_ALL, kUris, 1, GDK_ACTION_COPY);
    g_signal_connect(w->window, "drag-data-received",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                    gpointer self) {
                         auto* widgets = static_cast<Widgets*>(self);
                         gchar** uris = gtk_selection_data_get_uris(data);
                         if (!uris) return;
                         CStringArray files;
                         for (gchar** uri = uris; *uri; ++uri) {
                             gchar* file = g_filename_from_uri(*uri, nullptr, nullptr);
                             // A URI that is not a local file still adds an entry, an empty one,
                             // so every dropped entry reaches the model.
                             files.Add(file ? UnmapPath(file) : CString());
                             g_free(file);
                         }
                         g_strfreev(uris);
                         widgets->dlg->OnDropFiles(files);
                     }),
                     w);

    // The lambda captures the raw Widgets pointer; the destructor clears the handler before the
    // block is freed.
    dlg.SetChangeHandler([w](CListcheckDlg::Change what, int index, int col) { w->OnChange(what, index, col); });
    // Brings the widgets up to what the model held before the change handler was installed.
    for (const Widgets::ButtonOf& b : w->buttons) w->ShowControl(b.id);
    w->ShowControl(IDC_PROGRESS);
    w->SyncItems();
    gtk_label_set_text(GTK_LABEL(w->info), Utf8(dlg.GetInfoText()).c_str());
}

CListcheckWindow::~CListcheckWindow()
{
    // The hooks are removed first, so no change or wake reaches freed widgets. The queue is used
    // before its pointer is cleared, and the cleared pointer makes any scheduled DispatchIdle skip
    // the dispatch.
    m_w->dlg->SetChangeHandler(nullptr);
    m_w->pump->queue->SetWakeHandler(nullptr);
    m_w->pump->queue = nullptr;
    gtk_widget_destroy(m_w->window);
    // Drops the reference from gtk_list_store_new; the tree view held its own, which goes with the
    // window.
    g_object_unref(m_w->store);
}

void CListcheckWindow::Show() { gtk_widget_show_all(m_w->window); }

GtkWindow* CListcheckWindow::GetWindow() const { return GTK_WINDOW(m_w->window); }

int CListcheckWindow::ShownRowCount() const
{
    return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(m_w->store), nullptr);
}

CString CListcheckWindow::ShownText(int row, int column) const
{
    GtkTreeIter iter;
    // A row beyond the store gives an empty text.
    if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(m_w->store), &iter, nullptr, row)) return CString();
    gchar* text = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(m_w->store), &iter, column, &text, -1);
    const CString out = Utf8ToPathText(text ? text : "").c_str();
    g_free(text);
    return out;
}

bool CListcheckWindow::ShownSensitive(int id) const
{
    GtkWidget* b = m_w->Button(id);
    // False for ids without a button, including the progress bar.
    return b && gtk_widget_get_sensitive(b);
}

bool CListcheckWindow::ShownVisible(int id) const
{
    GtkWidget* b = id == IDC_PROGRESS ? m_w->progress : m_w->Button(id);
    return b && gtk_widget_get_visible(b);
}

CString CListcheckWindow::ShownInfo() const { return Utf8ToPathText(gtk_label_get_text(GTK_LABEL(m_w->info))).c_str(); }

bool CListcheckWindow::ShownRowSelected(int row) const
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    const bool selected = gtk_tree_selection_path_is_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(m_w->view)), path);
    gtk_tree_path_free(path);
    return selected;
}

int RunListcheckWindow(const CString& fileName)
{
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "Listcheck: cannot open the display\n");
        return 2;
    }
    CMessageQueue queue;
    CGtkNotifier notifier;
    // The notifier is installed for the whole run and removed only after the dialog and the window
    // are gone.
    SetNotifier(&notifier);
    {
        // The window is declared after the dialog, so it is destroyed first and detaches its hooks
        // before the dialog's destructor waits for the workers.
        CListcheckDlg dlg(queue);
        CListcheckWindow window(dlg, queue);
        notifier.SetParent(window.GetWindow());
        dlg.OnInitDialog(fileName);
        window.Show();
        while (!dlg.HasEnded()) gtk_main_iteration();
        gtk_widget_hide(GTK_WIDGET(window.GetWindow()));
        // The double-click verification may still run: its messages are dispatched until it ends.
        while (dlg.IsBusy()) {
            queue.DispatchPending();
            if (dlg.IsBusy()) queue.WaitAndDispatch(50);
        }
        notifier.SetParent(nullptr);
    }
    SetNotifier(nullptr);
    return 0;
}
