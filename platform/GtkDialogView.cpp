/*
 * Mirrors dialogs of the window model as GTK windows. A CGtkDialogView builds one widget per child
 * window, placed in pixels converted from dialog units, and its Widgets record pairs each
 * Control's model handle with that widget. A 100 ms timer shared by all views runs SyncAll, which
 * copies title, texts, checks, rows, position and visibility from the model into the widgets. User
 * input (clicks, label edits, closing) goes to the model, and then every view is synced at once.
 * CGtkDialogPresenter makes views for this thread's modeless dialogs; the Shown methods read back
 * what the widgets display.
 */
#include "GtkDialogView.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "CButton.h"
#include "CDialog.h"
#include "CImageList.h"
#include "CListBox.h"
#include "CListCtrl.h"
#include "PathMap.h"
#include "Process.h"

namespace {

std::string Utf8(const CString& text) { return PathTextToUtf8(text.c_str()); }
// A null GTK string is treated as empty.
CString Ansi(const char* utf8) { return CString(Utf8ToPathText(utf8 ? utf8 : "").c_str()); }

// A control's text as a GTK label: "&x" marks the mnemonic ("_x"), "&&" is "&".
std::string Mnemonic(const CString& text)
{
    // Example: "Save && &Quit_x" becomes "Save & _Quit__x". A literal underscore is doubled so GTK
    // does not take it as a mnemonic.
    const std::string utf8 = Utf8(text);
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '_') out += "__";
        else if (utf8[i] == '&' && i + 1 < utf8.size() && utf8[i + 1] == '&') out += utf8[i++];
        else if (utf8[i] == '&') out += '_';
        else out += utf8[i];
    }
    return out;
}

std::map<HWND, CGtkDialogView*>& Views()
{
    // The registry of live views, keyed by dialog handle; SyncAll and FromHandle look views up
    // here.
    static std::map<HWND, CGtkDialogView*> views;
    return views;
}

// Source id of the shared sync timer, 0 while no view exists.
guint g_timer = 0;

gboolean SyncTimer(gpointer)
{
    CGtkDialogView::SyncAll();
    // Keeps the timer repeating until the last view removes it.
    return G_SOURCE_CONTINUE;
}

// The dialogs' look: the 8-point dialog font, buttons no taller than their place.
void InstallStyle()
{
    // Installed once per process on the default screen. It affects only widgets under the
    // velmora-dialog class that the views add to their windows.
    static bool installed = false;
    if (installed) return;
    installed = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    ".velmora-dialog, .velmora-dialog * { font-family: \"DejaVu Sans\"; font-size: 8pt; }"
                                    ".velmora-dialog button { padding: 0px 2px; min-height: 0px; min-width: 0px; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// A list control as shown: its headings, rows and images.
struct ListShown {
    std::vector<CString> headings;
    std::vector<std::vector<CString>> rows;
    std::vector<int> images;
    bool operator==(const ListShown& o) const { return headings == o.headings && rows == o.rows && images == o.images; }
};

ListShown ListOf(const CListCtrl& list)
{
    ListShown s;
    const int columns = const_cast<CListCtrl&>(list).GetHeaderCtrl()->GetItemCount();
    for (int c = 0; c < columns; ++c) s.headings.push_back(list.GetColumnHeading(c));
    for (int r = 0; r < list.GetItemCount(); ++r) {
        std::vector<CString> row;
        // Every row has at least one cell, so a list without headings still keeps its first
        // column's texts.
        for (int c = 0; c < std::max(1, columns); ++c) row.push_back(list.GetItemText(r, c));
        s.rows.push_back(std::move(row));
        s.images.push_back(list.GetItemImage(r));
    }
    return s;
}

GdkPixbuf* PixbufOf(const CImageList* images, int index)
{
    // Returns a new pixbuf the caller must unref. Returns null without an image list or for an
    // index outside it, -1 included.
    if (!images || index < 0 || index >= images->GetImageCount()) return nullptr;
    const std::vector<DWORD>& argb = images->GetPixels(index);
    const int w = images->GetWidth(), h = images->GetHeight();
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels are 0xAARRGGBB words written out as R, G, B, A bytes: 0x80FF0000 becomes 255,
            // 0, 0, 128. Rows step by the pixbuf's stride, which may exceed w * 4.
            const DWORD p = argb[static_cast<size_t>(y * w + x)];
            guchar* to = pixels + y * stride + x * 4;
            to[0] = static_cast<guchar>(p >> 16);
            to[1] = static_cast<guchar>(p >> 8);
            to[2] = static_cast<guchar>(p);
            to[3] = static_cast<guchar>(p >> 24);
        }
    return pixbuf;
}

}  // namespace

// Converts dialog units to pixels, truncating: 100 horizontal units give 150 pixels, and 80
// vertical units give 130.
int DialogUnitsToPixelsX(int units) { return units * 3 / 2; }
int DialogUnitsToPixelsY(int units) { return units * 13 / 8; }

struct CGtkDialogView::Widgets {
    enum Kind { push, check, list, report, label };
    // One model child and its widget. Controls are held through unique_ptr, so a Control's address
    // does not change as the vector grows; the GTK callbacks given c.get() or &c rely on this.
    struct Control {
        int id = 0;
        HWND hwnd = nullptr;
        Kind kind = label;
        GtkWidget* widget = nullptr;  // the button, label or tree view
        GtkWidget* outer = nullptr;   // what sits in the window (a scroller for lists)
        GtkListStore* store = nullptr;
        ListShown shown;              // report lists: what the store holds
        bool editable = false;
        Widgets* owner = nullptr;
    };

    CGtkDialogView* self = nullptr;
    CDialog* dialog = nullptr;
    HWND hwnd = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* fixed = nullptr;
    std::vector<std::unique_ptr<Control>> controls;
    GtkWidget* lastRadio = nullptr;  // radios join the group of the one before, up to WS_GROUP
    std::function<void()> onClose;
    // Set while Sync writes into widgets, so signals raised by those writes are not sent back to
    // the model as input.
    bool syncing = false;
    // (-1, -1) makes the first Sync move the window, unless the model's corner is exactly there.
    POINT placed{-1, -1};  // the model's corner the window was last moved to

    // The model may destroy the dialog while the view still exists, so Sync and the close handler
    // check this first.
    bool Alive() const { return IsWindow(hwnd) != FALSE; }

    Control* Find(int id) const
    {
        for (const auto& c : controls)
            if (c->id == id) return c.get();
        return nullptr;
    }

    // Where a control of the dialog sits, in pixels of the window.
    GdkRectangle Place(HWND control) const
    {
        RECT outer{}, inner{};
        ::GetWindowRect(hwnd, &outer);
        ::GetWindowRect(control, &inner);
        // Offsets from the dialog's corner, converted to pixels; width and height are at least 1.
        return GdkRectangle{DialogUnitsToPixelsX(inner.left - outer.left), DialogUnitsToPixelsY(inner.top - outer.top),
                            std::max(1, DialogUnitsToPixelsX(inner.right - inner.left)),
                            std::max(1, DialogUnitsToPixelsY(inner.bottom - inner.top))};
    }

    static void AfterInput()
    {
        // The model may have shown, hidden or filled any window.
        CGtkDialogView::SyncAll();
    }

    void MakeControl(HWND h)
    {
        CWnd* wnd = CWnd::FromHandle(h);
        if (!wnd || dynamic_cast<CDialog*>(wnd)) return;  // a pop-up of its own
        auto c = std::make_unique<Control>();
        c->id = GetDlgCtrlID(h);
        c->hwnd = h;
        c->owner = this;
        CString text;
        wnd->GetWindowText(text);
        if (auto* button = dynamic_cast<CButton*>(wnd)) {
            const UINT type = button->GetButtonStyle();
            const bool radio = type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON;
            if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) {
                c->kind = check;
                c->widget = gtk_check_button_new_with_mnemonic(Mnemonic(text).c_str());
            } else if (radio) {
                c->kind = check;
                // WS_GROUP starts a new radio group; otherwise a radio joins the one made just
                // before it. lastRadio is reset by any other control, so radios with another
                // control between them never share a group.
                GtkWidget* joined = (button->GetStyle() & WS_GROUP) ? nullptr : lastRadio;
                c->widget = joined ? gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(joined),
                                                                                     Mnemonic(text).c_str())
                                   : gtk_radio_button_new_with_mnemonic(nullptr, Mnemonic(text).c_str());
            } else {
                c->kind = push;
                c->widget = gtk_button_new_with_mnemonic(Mnemonic(text).c_str());
            }
            // Clicks are ignored while syncing, because setting a toggle's state from the model
            // emits clicked as well. Without this check, a sync would click the model's button
            // again.
            g_signal_connect(c->widget, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                                 auto* control = static_cast<Control*>(data);
                                 if (control->owner->syncing) return;
                                 if (auto* b = dynamic_cast<CButton*>(CWnd::FromHandle(control->hwnd))) b->Click();
                                 AfterInput();
                             }),
                             c.get());
            c->outer = c->widget;
        } else if (dynamic_cast<CListBox*>(wnd)) {
            c->kind = list;
            // A list box gets one string column and its store now. A report list's store and
            // columns are built by FillReport on its first sync.
            c->store = gtk_list_store_new(1, G_TYPE_STRING);
            c->widget = gtk_tree_view_new_with_model(GTK_TREE_MODEL(c->store));
            gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(c->widget), FALSE);
            gtk_tree_view_append_column(
                GTK_TREE_VIEW(c->widget),
                gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text", 0, nullptr));
        } else if (auto* report = dynamic_cast<CListCtrl*>(wnd)) {
            c->kind = Kind::report;
            c->editable = (report->GetStyle() & LVS_EDITLABELS) != 0;
            c->widget = gtk_tree_view_new();
        } else {
            c->kind = label;
            c->widget = gtk_label_new(Utf8(text).c_str());
            gtk_label_set_xalign(GTK_LABEL(c->widget), 0);
            c->outer = c->widget;
        }
        // Lists and reports sit inside a scrolled window; buttons and labels are placed directly.
        if (!c->outer) {
            c->outer = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(c->outer), GTK_SHADOW_IN);
            gtk_container_add(GTK_CONTAINER(c->outer), c->widget);
        }
        lastRadio = GTK_IS_RADIO_BUTTON(c->widget) ? c->widget : nullptr;
        const GdkRectangle at = Place(h);
        // Each control is placed once, here; later, Sync moves only the window.
        gtk_widget_set_size_request(c->outer, at.width, at.height);
        gtk_fixed_put(GTK_FIXED(fixed), c->outer, at.x, at.y);
        controls.push_back(std::move(c));
    }

    // A list control's columns and rows as the model has them now.
    void FillReport(Control& c, CListCtrl& model)
    {
        ListShown now = ListOf(model);
        // Returns without touching the widget when the store already holds what the model shows.
        if (now == c.shown && c.store) return;
        // Columns are rebuilt only on the first fill or when the headings differ; otherwise just
        // the rows are replaced.
        const bool sameColumns = c.store && now.headings == c.shown.headings;
        const int columns = std::max<int>(1, static_cast<int>(now.headings.size()));
        if (!sameColumns) {
            GList* old = gtk_tree_view_get_columns(GTK_TREE_VIEW(c.widget));
            for (GList* it = old; it; it = it->next)
                gtk_tree_view_remove_column(GTK_TREE_VIEW(c.widget), GTK_TREE_VIEW_COLUMN(it->data));
            g_list_free(old);
            // Store layout: column 0 holds the row's image and columns 1 to n hold the texts. With
            // no headings n is 1, matching the single cell per row from ListOf.
            std::vector<GType> types(static_cast<size_t>(columns) + 1, G_TYPE_STRING);
            types[0] = GDK_TYPE_PIXBUF;
            GtkListStore* store = gtk_list_store_newv(static_cast<gint>(types.size()), types.data());
            gtk_tree_view_set_model(GTK_TREE_VIEW(c.widget), GTK_TREE_MODEL(store));
            if (c.store) g_object_unref(c.store);
            c.store = store;
            for (int col = 0; col < static_cast<int>(now.headings.size()); ++col) {
                GtkTreeViewColumn* column = gtk_tree_view_column_new();
                gtk_tree_view_column_set_title(column, Utf8(now.headings[static_cast<size_t>(col)]).c_str());
                gtk_tree_view_column_set_resizable(column, TRUE);
                const int width = model.GetColumnWidth(col);
                // A positive model width fixes the column's width; otherwise GTK sizes it.
                if (width > 0) {
                    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
                    gtk_tree_view_column_set_fixed_width(column, width);
                }
                if (col == 0) {
                    GtkCellRenderer* image = gtk_cell_renderer_pixbuf_new();
                    gtk_tree_view_column_pack_start(column, image, FALSE);
                    gtk_tree_view_column_add_attribute(column, image, "pixbuf", 0);
                }
                GtkCellRenderer* text = gtk_cell_renderer_text_new();
                if (col == 0 && c.editable) {
                    g_object_set(text, "editable", TRUE, nullptr);
                    // Only the first column is editable. An edit passes the row index (the path of
                    // a flat list) and the new text to the model's EndLabelEdit, then syncs every
                    // view.
                    g_signal_connect(text, "edited",
                                     G_CALLBACK(+[](GtkCellRendererText*, gchar* path, gchar* edited, gpointer data) {
                                         auto* control = static_cast<Control*>(data);
                                         auto* list = dynamic_cast<CListCtrl*>(CWnd::FromHandle(control->hwnd));
                                         if (list) list->EndLabelEdit(std::atoi(path), Ansi(edited).c_str());
                                         AfterInput();
                                     }),
                                     &c);
                }
                gtk_tree_view_column_pack_start(column, text, TRUE);
                gtk_tree_view_column_add_attribute(column, text, "text", col + 1);
                gtk_tree_view_append_column(GTK_TREE_VIEW(c.widget), column);
            }
        }
        // Any difference in rows or images refills every row from scratch.
        gtk_list_store_clear(c.store);
        const CImageList* images = model.GetImageList(LVSIL_SMALL);
        for (size_t r = 0; r < now.rows.size(); ++r) {
            GtkTreeIter iter;
            gtk_list_store_append(c.store, &iter);
            GdkPixbuf* pixbuf = PixbufOf(images, now.images[r]);
            gtk_list_store_set(c.store, &iter, 0, pixbuf, -1);
            // The store keeps its own reference, so the pixbuf made here is released.
            if (pixbuf) g_object_unref(pixbuf);
            for (int col = 0; col < columns; ++col)
                gtk_list_store_set(c.store, &iter, col + 1, Utf8(now.rows[r][static_cast<size_t>(col)]).c_str(), -1);
        }
        c.shown = std::move(now);
    }

    void FillList(Control& c, CListBox& model)
    {
        // Compares the row count and each shown text with the model; the store is rebuilt only
        // when they differ.
        const int rows = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(c.store), nullptr);
        bool same = rows == model.GetCount();
        GtkTreeIter iter;
        for (int i = 0; same && i < rows; ++i) {
            gchar* text = nullptr;
            gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(c.store), &iter, nullptr, i);
            gtk_tree_model_get(GTK_TREE_MODEL(c.store), &iter, 0, &text, -1);
            CString line;
            model.GetText(i, line);
            same = Utf8(line) == (text ? text : "");
            g_free(text);
        }
        if (same) return;
        gtk_list_store_clear(c.store);
        for (int i = 0; i < model.GetCount(); ++i) {
            CString line;
            model.GetText(i, line);
            // A line's final line break is not shown.
            while (!line.IsEmpty() && (line[line.GetLength() - 1] == '\n' || line[line.GetLength() - 1] == '\r'))
                line = line.Left(line.GetLength() - 1);
            gtk_list_store_append(c.store, &iter);
            gtk_list_store_set(c.store, &iter, 0, Utf8(line).c_str(), -1);
        }
        // After a refill the view scrolls so the model's top index is at the top; index 0 needs no
        // scroll.
        const int top = model.GetTopIndex();
        if (top > 0 && top < model.GetCount()) {
            GtkTreePath* path = gtk_tree_path_new_from_indices(top, -1);
            gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(c.widget), path, nullptr, TRUE, 0, 0);
            gtk_tree_path_free(path);
        }
    }

    void SyncControl(Control& c)
    {
        CWnd* wnd = CWnd::FromHandle(c.hwnd);
        if (!wnd) return;
        // Enabling is mirrored on the outer widget, so a list's scroller greys out along with it.
        gtk_widget_set_sensitive(c.outer, wnd->IsWindowEnabled());
        CString text;
        switch (c.kind) {
        case push:
        case check: {
            wnd->GetWindowText(text);
            const std::string label = Mnemonic(text);
            // Labels and check states are written only when they differ, so a sync that finds
            // nothing new changes no widget.
            if (label != gtk_button_get_label(GTK_BUTTON(c.widget))) gtk_button_set_label(GTK_BUTTON(c.widget), label.c_str());
            if (c.kind == check) {
                const bool checked = static_cast<CButton*>(wnd)->GetCheck() == BST_CHECKED;
                if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c.widget)) != checked)
                    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c.widget), checked);
            }
            break;
        }
        case label:
            wnd->GetWindowText(text);
            if (Ansi(gtk_label_get_text(GTK_LABEL(c.widget))) != text)
                gtk_label_set_text(GTK_LABEL(c.widget), Utf8(text).c_str());
            break;
        case list: FillList(c, *static_cast<CListBox*>(wnd)); break;
        case report: FillReport(c, *static_cast<CListCtrl*>(wnd)); break;
        }
    }

    void Sync()
    {
        // A destroyed dialog leaves its view in place but hidden, until the view itself is
        // destroyed.
        if (!Alive()) {
            gtk_widget_hide(window);
            return;
        }
        syncing = true;
        CString title;
        dialog->GetWindowText(title);
        if (Ansi(gtk_window_get_title(GTK_WINDOW(window))) != title)
            gtk_window_set_title(GTK_WINDOW(window), Utf8(title).c_str());
        for (const auto& c : controls) SyncControl(*c);
        RECT at{};
        // The window moves only when the model's corner changed since the last move, so a user's
        // drag is not undone on every tick.
        if (::GetWindowRect(hwnd, &at) && (at.left != placed.x || at.top != placed.y)) {
            placed = POINT{at.left, at.top};
            gtk_window_move(GTK_WINDOW(window), DialogUnitsToPixelsX(at.left), DialogUnitsToPixelsY(at.top));
        }
        const bool visible = dialog->IsWindowVisible() != FALSE;
        if (visible && !gtk_widget_get_visible(window)) gtk_widget_show_all(window);
        if (!visible && gtk_widget_get_visible(window)) gtk_widget_hide(window);
        syncing = false;
    }
};

CGtkDialogView::CGtkDialogView(CDialog& dialog, GtkWindow* transientFor) : m_w(std::make_unique<Widgets>())
{
    InstallStyle();
    Widgets* w = m_w.get();
    w->self = this;
    w->dialog = &dialog;
    w->hwnd = dialog.m_hWnd;
    w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_style_context_add_class(gtk_widget_get_style_context(w->window), "velmora-dialog");
    if (transientFor) gtk_window_set_transient_for(GTK_WINDOW(w->window), transientFor);
    // The default size comes from the template's rectangle, which is in dialog units.
    const RECT& size = dialog.GetTemplate().rect;
    gtk_window_set_default_size(GTK_WINDOW(w->window), DialogUnitsToPixelsX(size.right - size.left),
                                DialogUnitsToPixelsY(size.bottom - size.top));
    w->fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(w->window), w->fixed);
    // Children are taken in the model's order from its first child; radio groups are joined in
    // this same order.
    for (HWND h = GetTopWindow(w->hwnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) w->MakeControl(h);
    // Returning TRUE keeps GTK from destroying the window. The close goes to the SetCloseHandler
    // handler, or else as WM_CLOSE to a live dialog; the window itself is destroyed only with the
    // view.
    g_signal_connect(w->window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* widgets = static_cast<Widgets*>(data);
                         if (widgets->onClose) widgets->onClose();
                         else if (widgets->Alive()) widgets->dialog->SendMessage(WM_CLOSE);
                         Widgets::AfterInput();
                         return TRUE;
                     }),
                     w);
    Views()[w->hwnd] = this;
    // The first view starts the shared timer, and the destructor stops it with the last view.
    if (!g_timer) g_timer = g_timeout_add(100, SyncTimer, nullptr);
    // An initial sync shows the window at once if the model's dialog is visible.
    w->Sync();
}

CGtkDialogView::~CGtkDialogView()
{
    // The view leaves the registry first, so SyncAll cannot reach it while it is destroyed.
    Views().erase(m_w->hwnd);
    if (Views().empty() && g_timer) {
        g_source_remove(g_timer);
        g_timer = 0;
    }
    gtk_widget_destroy(m_w->window);
    // The view's own reference to each store is dropped after the window is destroyed.
    for (const auto& c : m_w->controls)
        if (c->store) g_object_unref(c->store);
}

void CGtkDialogView::Sync() { m_w->Sync(); }

GtkWindow* CGtkDialogView::GetWindow() const { return GTK_WINDOW(m_w->window); }

CDialog& CGtkDialogView::GetDialog() const { return *m_w->dialog; }

HWND CGtkDialogView::GetHandle() const { return m_w->hwnd; }

void CGtkDialogView::SetCloseHandler(std::function<void()> handler) { m_w->onClose = std::move(handler); }

GtkWidget* CGtkDialogView::GetControlWidget(int id) const
{
    const Widgets::Control* c = m_w->Find(id);
    return c ? c->widget : nullptr;
}

GtkWidget* CGtkDialogView::ControlWithLowerLeft(int x, int y) const
{
    for (const auto& c : m_w->controls) {
        RECT r{};
        // Matches the model's window rectangle exactly on left and bottom, in the model's
        // coordinates. The result is the outer widget, which for lists is the scroller.
        if (::GetWindowRect(c->hwnd, &r) && r.left == x && r.bottom == y) return c->outer;
    }
    return nullptr;
}

CString CGtkDialogView::ShownTitle() const { return Ansi(gtk_window_get_title(GTK_WINDOW(m_w->window))); }

bool CGtkDialogView::ShownVisible() const { return gtk_widget_get_visible(m_w->window); }

bool CGtkDialogView::ShownSensitive(int id) const
{
    const Widgets::Control* c = m_w->Find(id);
    return c && gtk_widget_get_sensitive(c->outer);
}

CString CGtkDialogView::ShownText(int id) const
{
    const Widgets::Control* c = m_w->Find(id);
    if (!c) return CString();
    if (c->kind == Widgets::label) return Ansi(gtk_label_get_text(GTK_LABEL(c->widget)));
    if (c->kind == Widgets::push || c->kind == Widgets::check) {
        // Back to the model's spelling of mnemonics.
        const std::string label = gtk_button_get_label(GTK_BUTTON(c->widget));
        std::string text;
        // Reverses Mnemonic: "Save & _Quit__x" reads back as "Save && &Quit_x".
        for (size_t i = 0; i < label.size(); ++i) {
            if (label[i] == '_' && i + 1 < label.size() && label[i + 1] == '_') text += label[i++];
            else if (label[i] == '_') text += '&';
            else if (label[i] == '&') text += "&&";
            else text += label[i];
        }
        return Ansi(text.c_str());
    }
    // Lists and reports have no single text and give an empty string.
    return CString();
}

bool CGtkDialogView::ShownChecked(int id) const
{
    const Widgets::Control* c = m_w->Find(id);
    return c && c->kind == Widgets::check && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->widget));
}

int CGtkDialogView::ShownRowCount(int id) const
{
    const Widgets::Control* c = m_w->Find(id);
    // Buttons and labels have no store and count 0 rows.
    return c && c->store ? gtk_tree_model_iter_n_children(GTK_TREE_MODEL(c->store), nullptr) : 0;
}

int CGtkDialogView::ShownColumnCount(int id) const
{
    const Widgets::Control* c = m_w->Find(id);
    return c ? static_cast<int>(gtk_tree_view_get_n_columns(GTK_TREE_VIEW(c->widget))) : 0;
}

CString CGtkDialogView::ShownColumnTitle(int id, int column) const
{
    const Widgets::Control* c = m_w->Find(id);
    if (!c || c->kind != Widgets::report) return CString();
    GtkTreeViewColumn* col = gtk_tree_view_get_column(GTK_TREE_VIEW(c->widget), column);
    return col ? Ansi(gtk_tree_view_column_get_title(col)) : CString();
}

CString CGtkDialogView::ShownCell(int id, int row, int column) const
{
    const Widgets::Control* c = m_w->Find(id);
    GtkTreeIter iter;
    if (!c || !c->store || !gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(c->store), &iter, nullptr, row)) return CString();
    // Report stores keep the image in column 0, so text column n is store column n + 1; a list
    // box's column 0 is its text.
    const int index = c->kind == Widgets::report ? column + 1 : column;
    if (index < 0 || index >= gtk_tree_model_get_n_columns(GTK_TREE_MODEL(c->store))) return CString();
    gchar* text = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(c->store), &iter, index, &text, -1);
    const CString out = Ansi(text);
    g_free(text);
    return out;
}

bool CGtkDialogView::ShownImage(int id, int row) const
{
    const Widgets::Control* c = m_w->Find(id);
    GtkTreeIter iter;
    if (!c || c->kind != Widgets::report || !c->store ||
        !gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(c->store), &iter, nullptr, row))
        return false;
    GdkPixbuf* pixbuf = nullptr;
    // The model hands out a new reference, which is released here; only whether an image is set
    // gets reported.
    gtk_tree_model_get(GTK_TREE_MODEL(c->store), &iter, 0, &pixbuf, -1);
    const bool shown = pixbuf != nullptr;
    if (pixbuf) g_object_unref(pixbuf);
    return shown;
}

CGtkDialogView* CGtkDialogView::FromHandle(HWND window)
{
    const auto it = Views().find(window);
    return it == Views().end() ? nullptr : it->second;
}

void CGtkDialogView::SyncAll()
{
    // A sync may run the model, which may make or drop views: walk a copy.
    std::vector<HWND> handles;
    for (const auto& [h, view] : Views()) handles.push_back(h);
    // Each handle is looked up again, so a view destroyed by an earlier sync in this walk is
    // skipped.
    for (HWND h : handles)
        if (CGtkDialogView* view = FromHandle(h)) view->Sync();
}

// Views made by the presenter are destroyed with it.
CGtkDialogPresenter::~CGtkDialogPresenter() { Clear(); }

void CGtkDialogPresenter::Clear() { m_views.clear(); }

void CGtkDialogPresenter::Refresh()
{
    // Views whose dialog window is gone are dropped first.
    m_views.erase(std::remove_if(m_views.begin(), m_views.end(),
                                 [](const std::unique_ptr<CGtkDialogView>& v) { return !IsWindow(v->GetHandle()); }),
                  m_views.end());
    std::vector<HWND> candidates;
    // The candidates are the top-level windows and their direct children, in the model's order.
    for (HWND top = GetTopWindow(nullptr); top; top = ::GetWindow(top, GW_HWNDNEXT)) {
        candidates.push_back(top);
        for (HWND child = GetTopWindow(top); child; child = ::GetWindow(child, GW_HWNDNEXT)) candidates.push_back(child);
    }
    for (HWND h : candidates) {
        // A dialog that already has a view, or that belongs to another thread, is passed over;
        // modal dialogs are left out as well.
        if (CGtkDialogView::FromHandle(h) || GetWindowThreadProcessId(h, nullptr) != GetCurrentThreadId()) continue;
        auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandle(h));
        if (!dialog || dialog->IsModal()) continue;
        m_views.push_back(std::make_unique<CGtkDialogView>(*dialog));
    }
}

CGtkDialogView* CGtkDialogPresenter::ViewOf(UINT templateId) const
{
    // Returns the first live view whose dialog was made from the template, or null when there is
    // none.
    for (const auto& v : m_views)
        if (IsWindow(v->GetHandle()) && v->GetDialog().GetTemplateId() == templateId) return v.get();
    return nullptr;
}
