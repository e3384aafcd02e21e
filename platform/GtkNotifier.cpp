/*
 * Carries the program's user-facing requests onto GTK 3 widgets: message boxes, file and folder
 * choosers, opening a document with its default application, printer setup and print jobs, pop-up
 * menus and modal dialogs. Each public method does its GTK work inside RunOnGtkThread, with a
 * lambda that captures locals by reference, and returns what the lambda stored there. The caller
 * waits until the user answers, because the lambda blocks in gtk_dialog_run or in a loop of
 * main-context iterations. Paths pass through MapPath and UnmapPath, and texts through
 * PathTextToUtf8; m_parent is the parent window of every dialog. PrintSetup produces either a
 * CGtkPrintDestination, which turns a temporary PDF file into a print job, or a PDF output path.
 */
#include "GtkNotifier.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "CDialog.h"
#include "CMenu.h"
#include "GtkDialogView.h"
#include "GtkThread.h"
#include "PathMap.h"
#include "SystemFolders.h"

namespace {

// A null text becomes an empty string, so the GTK calls below never receive a null pointer.
std::string Utf8(const char* text) { return PathTextToUtf8(text ? text : ""); }

// One button of a message box: its mnemonic label, and the response id that gtk_dialog_run returns
// when it is clicked, which becomes the answer.
struct Button {
    const char* label;
    int answer;
};

}  // namespace

// GTK's thread keeps the main context between the loop's iterations too, so
// that a call from another thread always waits for that thread.
CGtkNotifier::CGtkNotifier() { m_owned = g_main_context_acquire(g_main_context_default()) != FALSE; }

// Releases the context only when the constructor acquired it; acquiring fails while another thread
// owns the default context.
CGtkNotifier::~CGtkNotifier()
{
    if (m_owned) g_main_context_release(g_main_context_default());
}

// The answer starts as DefaultAnswer(type) and stays that way when the window is closed on a kind
// without Cancel. For example, closing a Yes/No box (kind 4) gives a negative response, so the
// default answer is returned.
int CGtkNotifier::MessageBox(const char* text, const char* caption, UINT type)
{
    int answer = DefaultAnswer(type);
    RunOnGtkThread([&] {
        // Rows are indexed by the kind that MB_TYPEMASK extracts, from 0 to 5; a null label ends a
        // row's buttons early.
        static const Button kButtons[6][3] = {
            {{"_OK", IDOK}, {nullptr, 0}, {nullptr, 0}},
            {{"_OK", IDOK}, {"_Cancel", IDCANCEL}, {nullptr, 0}},
            {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}},
            {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}},
            {{"_Yes", IDYES}, {"_No", IDNO}, {nullptr, 0}},
            {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}, {nullptr, 0}},
        };
        UINT kind = type & MB_TYPEMASK;
        // Kinds beyond the table fall back to row 0 (OK only), which keeps the index in range.
        if (kind > 5) kind = 0;
        // These icon bits are compared with the MB_ICON constants; any other value, including
        // none, gives an information dialog.
        const UINT icon = type & 0xF0;
        const GtkMessageType messageType = icon == MB_ICONERROR     ? GTK_MESSAGE_ERROR
                                           : icon == MB_ICONQUESTION ? GTK_MESSAGE_QUESTION
                                           : icon == MB_ICONWARNING  ? GTK_MESSAGE_WARNING
                                                                     : GTK_MESSAGE_INFO;
        GtkWidget* dialog = gtk_message_dialog_new(m_parent, GTK_DIALOG_MODAL, messageType, GTK_BUTTONS_NONE, "%s",
                                                   Utf8(text).c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), Utf8(caption).c_str());
        for (const Button& b : kButtons[kind])
            if (b.label) gtk_dialog_add_button(GTK_DIALOG(dialog), b.label, b.answer);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), answer);
        const int response = gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        // The button ids are positive, while GTK's own responses, such as closing the window, are
        // negative.
        if (response > 0) answer = response;
        else if (kind == 1 || kind == 3 || kind == 5) answer = IDCANCEL;  // closed: as Cancel where there is one
    });
    return answer;
}

// The proposed path is split at its last backslash. "C:\lists\*.xfl" gives the folder "C:\lists\"
// and a filter "*.xfl". "report.txt", which has no backslash, opens in request.initialDir and
// proposes the name "report.txt".
bool CGtkNotifier::FileDialog(CFileDialogRequest& request)
{
    bool chosen = false;
    RunOnGtkThread([&] {
        GtkWidget* dialog = gtk_file_chooser_dialog_new(
            request.title.IsEmpty() ? (request.open ? "Open" : "Save As") : Utf8(request.title).c_str(), m_parent,
            request.open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel", GTK_RESPONSE_CANCEL,
            request.open ? "_Open" : "_Save", GTK_RESPONSE_ACCEPT, nullptr);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        // When saving, GTK asks before replacing an existing file.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        // The proposed name: a folder, a file, or a pattern in a folder ("C:\lists\*.xfl").
        CString proposed = request.path;
        const int slash = proposed.ReverseFind('\\');
        const CString folder = slash >= 0 ? proposed.Left(slash + 1) : request.initialDir;
        const CString name = slash >= 0 ? proposed.Mid(slash + 1) : proposed;
        if (!folder.IsEmpty()) gtk_file_chooser_set_current_folder(chooser, MapPath(folder).c_str());
        // A name with a wildcard becomes the chooser's only filter, named after its own pattern,
        // rather than a file name.
        if (name.Find('*') >= 0 || name.Find('?') >= 0) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_add_pattern(filter, Utf8(name).c_str());
            gtk_file_filter_set_name(filter, Utf8(name).c_str());
            gtk_file_chooser_add_filter(chooser, filter);
        } else if (!name.IsEmpty()) {
            // Opening selects an existing file by its full mapped path; saving only types the bare
            // name into the name field.
            if (request.open) gtk_file_chooser_set_filename(chooser, MapPath(proposed).c_str());
            else gtk_file_chooser_set_current_name(chooser, Utf8(name).c_str());
        }
        if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
            if (gchar* file = gtk_file_chooser_get_filename(chooser)) {
                request.path = UnmapPath(file);
                // fileTitle is the part after the last backslash, so "C:\lists\a.xfl" gives
                // "a.xfl".
                const int at = request.path.ReverseFind('\\');
                request.fileTitle = at >= 0 ? request.path.Mid(at + 1) : request.path;
                // A path that UnmapPath leaves empty counts as no choice.
                chosen = !request.path.IsEmpty();
                g_free(file);
            }
        }
        gtk_widget_destroy(dialog);
    });
    return chosen;
}

// Returns false without touching GTK when MapPath refuses the path or maps it to nothing;
// otherwise the file's URI goes to its default application.
bool CGtkNotifier::OpenDocument(const char* path)
{
    bool refused = false;
    const std::string linuxPath = MapPath(path, &refused);
    if (refused || linuxPath.empty()) return false;
    bool opened = false;
    RunOnGtkThread([&] {
        gchar* uri = g_filename_to_uri(linuxPath.c_str(), nullptr, nullptr);
        if (!uri) return;
        opened = g_app_info_launch_default_for_uri(uri, nullptr, nullptr) != FALSE;
        g_free(uri);
    });
    return opened;
}

namespace {

// A printer of GTK's (CUPS's): documents go to it as print jobs.
class CGtkPrintDestination : public CPrintDestination {
public:
    // Holds its own reference to the printer and its own copies of the settings and page setup, so
    // the caller can release its objects right after construction.
    CGtkPrintDestination(GtkPrinter* printer, GtkPrintSettings* settings, GtkPageSetup* setup)
        : m_printer(GTK_PRINTER(g_object_ref(printer))),
          m_settings(gtk_print_settings_copy(settings)),
          m_setup(gtk_page_setup_copy(setup))
    {
    }
    // The GTK objects are released on GTK's thread, even when the destination is destroyed
    // elsewhere.
    ~CGtkPrintDestination() override
    {
        RunOnGtkThread([&] {
            g_object_unref(m_printer);
            g_object_unref(m_settings);
            g_object_unref(m_setup);
        });
    }
    CGtkPrintDestination(const CGtkPrintDestination&) = delete;
    CGtkPrintDestination& operator=(const CGtkPrintDestination&) = delete;

    std::string GetName() const override { return gtk_printer_get_name(m_printer); }

    // Returns the path of a new empty file that the caller is to fill with PDF data, or an empty
    // string when the file cannot be made.
    std::string NewDocument() override
    {
        // In the user's private folder for temporary files, made exclusively.
        std::string path = MapPath(GetTempFolder()) + "/~ATXXXXXX.pdf";
        // The 4 keeps the ".pdf" suffix out of the replaced part, so only the six X's change.
        const int fd = mkostemps(path.data(), 4, O_CLOEXEC);
        if (fd < 0) return {};
        close(fd);
        return path;
    }

    // Sends the PDF file as a job and blocks until GTK reports the outcome. The file is discarded
    // afterwards whether or not it was sent. *reason receives the error text, which is empty on
    // success.
    bool Submit(const std::string& document, const CString& title, std::string* reason) override
    {
        bool sent = false;
        RunOnGtkThread([&] {
            struct State {
                bool done = false;
                std::string error;
            } state;
            // An empty title gives the job a fixed name instead.
            GtkPrintJob* job = gtk_print_job_new(Utf8(title.IsEmpty() ? "Course page" : title.c_str()).c_str(), m_printer,
                                                 m_settings, m_setup);
            GError* error = nullptr;
            if (!gtk_printer_accepts_pdf(m_printer)) {
                state.error = "the printer takes no PDF document";
            } else if (!gtk_print_job_set_source_file(job, document.c_str(), &error)) {
                state.error = error ? error->message : "the document cannot be read";
            } else {
                // The callback writes into state, which lives on this stack frame; the loop that
                // follows keeps the frame alive until the callback has run.
                gtk_print_job_send(
                    job,
                    +[](GtkPrintJob*, gpointer data, const GError* failure) {
                        auto* s = static_cast<State*>(data);
                        if (failure) s->error = failure->message;
                        s->done = true;
                    },
                    &state, nullptr);
                // The job is handed to CUPS asynchronously.
                while (!state.done) g_main_context_iteration(nullptr, TRUE);
                sent = state.error.empty();
            }
            if (error) g_error_free(error);
            g_object_unref(job);
            if (reason) *reason = state.error;
        });
        Discard(document);
        return sent;
    }

    // Deletes the temporary document; any failure is ignored.
    void Discard(const std::string& document) override { ::unlink(document.c_str()); }

private:
    // Owned reference, released in the destructor; the two fields below are likewise owned.
    GtkPrinter* m_printer;
    GtkPrintSettings* m_settings;
    GtkPageSetup* m_setup;
};

// The printable area of a page setup at a resolution, in pixels.
bool Fill(CPrintSetupRequest& request, GtkPageSetup* setup, int resolution)
{
    // The page size excludes margins and is taken in inches, then multiplied by the resolution and
    // truncated. For example, 8.0 inches at 300 dpi gives 2400 pixels. Returns false when either
    // side comes to zero.
    request.resolution = resolution;
    request.printableWidth = static_cast<int>(gtk_page_setup_get_page_width(setup, GTK_UNIT_INCH) * resolution);
    request.printableHeight = static_cast<int>(gtk_page_setup_get_page_height(setup, GTK_UNIT_INCH) * resolution);
    return request.printableWidth > 0 && request.printableHeight > 0;
}

// A printer by its name, as the print backends list it (waited for).
GtkPrinter* FindPrinter(const std::string& name)
{
    // Enumeration waits for every backend. The callback returns TRUE to stop at the first printer
    // whose name matches, after adding a reference that the caller must release.
    struct Search {
        const std::string& name;
        GtkPrinter* found = nullptr;
    } search{name};
    gtk_enumerate_printers(
        +[](GtkPrinter* printer, gpointer data) -> gboolean {
            auto* s = static_cast<Search*>(data);
            if (s->name != gtk_printer_get_name(printer)) return FALSE;
            s->found = GTK_PRINTER(g_object_ref(printer));
            return TRUE;
        },
        &search, nullptr, TRUE);
    return search.found;
}

}  // namespace

// The reference that FindPrinter added is dropped at once; only whether a printer was found is
// kept.
bool CGtkNotifier::HasPrinter(const std::string& name)
{
    bool found = false;
    RunOnGtkThread([&] {
        if (GtkPrinter* printer = FindPrinter(name)) {
            found = true;
            g_object_unref(printer);
        }
    });
    return found;
}

// With m_printerName set, no dialog appears: that printer is used with its default page size at
// 300 dpi, and the request fails when it is missing. Otherwise GTK's print dialog chooses. On
// success, either request.printer or request.pdfPath is set.
bool CGtkNotifier::PrintSetup(CPrintSetupRequest& request)
{
    bool chosen = false;
    RunOnGtkThread([&] {
        if (!m_printerName.empty()) {
            GtkPrinter* printer = FindPrinter(m_printerName);
            if (!printer) {
                g_message("print: no printer named %s", m_printerName.c_str());
                return;
            }
            GtkPrintSettings* settings = gtk_print_settings_new();
            gtk_print_settings_set_printer(settings, m_printerName.c_str());
            GtkPageSetup* setup = gtk_printer_get_default_page_size(printer);
            // A printer without a default page size gets a fresh page setup instead.
            if (!setup) setup = gtk_page_setup_new();
            const int resolution = 300;
            gtk_print_settings_set_resolution(settings, resolution);
            chosen = Fill(request, setup, resolution);
            if (chosen) request.printer = std::make_shared<CGtkPrintDestination>(printer, settings, setup);
            // The destination holds its own reference and copies, so these objects are released
            // here.
            g_object_unref(setup);
            g_object_unref(settings);
            g_object_unref(printer);
            return;
        }
        GtkWidget* dialog = gtk_print_unix_dialog_new(request.documentName.IsEmpty() ? "Print" : Utf8(request.documentName).c_str(), m_parent);
        GtkPrintUnixDialog* print = GTK_PRINT_UNIX_DIALOG(dialog);
        // The page goes as PDF: to a file, or to any printer that takes it.
        gtk_print_unix_dialog_set_manual_capabilities(print, GTK_PRINT_CAPABILITY_GENERATE_PDF);
        if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
            // Of these three, only the settings are released below; the page setup and printer are
            // only borrowed.
            GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(print);
            GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(print);
            GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(print);
            const char* uri = settings ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr;
            const char* format = settings ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT) : nullptr;
            // The resolution is at least 72; a reported 0 gives 72, and without settings 300 is
            // used.
            const int resolution = settings ? std::max(gtk_print_settings_get_resolution(settings), 72) : 300;
            // A real printer gets a destination. A virtual one, the print-to-file printer, gives
            // an output path instead, which is accepted only when it is PDF.
            if (printer && setup && settings && !gtk_printer_is_virtual(printer)) {
                chosen = Fill(request, setup, resolution);
                if (chosen) request.printer = std::make_shared<CGtkPrintDestination>(printer, settings, setup);
            } else {
                gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
                // A missing output format is taken as PDF.
                if (path && setup && (!format || g_ascii_strcasecmp(format, "pdf") == 0)) {
                    request.pdfPath = path;
                    chosen = Fill(request, setup, resolution);
                } else {
                    g_message("print: the file printer writes PDF only");
                }
                g_free(path);
            }
            if (settings) g_object_unref(settings);
        }
        gtk_widget_destroy(dialog);
    });
    return chosen;
}

// Returns the chosen folder in request.path. request.root sets the starting folder and adds a
// shortcut to it, and request.selection preselects an entry.
bool CGtkNotifier::ChooseFolder(CFolderRequest& request)
{
    bool chosen = false;
    RunOnGtkThread([&] {
        GtkWidget* dialog =
            gtk_file_chooser_dialog_new("Browse for Folder", m_parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                        GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        // Local folders only, so gtk_file_chooser_get_filename can return a path.
        gtk_file_chooser_set_local_only(chooser, TRUE);
        // The text above the folders, when there is one.
        if (!request.title.IsEmpty()) {
            GtkWidget* text = gtk_label_new(Utf8(request.title).c_str());
            gtk_label_set_xalign(GTK_LABEL(text), 0);
            gtk_widget_set_name(text, "folder-title");
            GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
            gtk_box_pack_start(GTK_BOX(area), text, FALSE, FALSE, 4);
            // The title label is moved to the top of the content area, above the chooser.
            gtk_box_reorder_child(GTK_BOX(area), text, 0);
            gtk_widget_show(text);
        }
        if (!request.root.IsEmpty()) {
            const std::string root = MapPath(request.root);
            gtk_file_chooser_set_current_folder(chooser, root.c_str());
            gtk_file_chooser_add_shortcut_folder(chooser, root.c_str(), nullptr);
        }
        if (!request.selection.IsEmpty()) {
            const std::string selection = MapPath(request.selection);
            if (!selection.empty()) gtk_file_chooser_select_filename(chooser, selection.c_str());
        }
        if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
            // Nothing selected: the folder shown.
            gchar* folder = gtk_file_chooser_get_filename(chooser);
            // Nothing selected: the folder shown is the answer.
            if (!folder) folder = gtk_file_chooser_get_current_folder(chooser);
            if (folder) {
                request.path = UnmapPath(folder);
                chosen = !request.path.IsEmpty();
                g_free(folder);
            }
        }
        gtk_widget_destroy(dialog);
    });
    return chosen;
}

// Returns the command id of the activated entry, or 0 when the menu closes without a choice. Each
// item carries its id as "command" data, which its activate handler copies into state.
UINT CGtkNotifier::TrackPopupMenu(const CMenu& menu, int x, int y, CWnd* owner)
{
    UINT choice = 0;
    RunOnGtkThread([&] {
        struct State {
            UINT choice = 0;
            bool done = false;
        } state;
        GtkWidget* popup = gtk_menu_new();
        for (const CMenuEntry& e : menu.GetEntries()) {
            // Separators take no id and never end in a choice.
            if (e.flags & MF_SEPARATOR) {
                gtk_menu_shell_append(GTK_MENU_SHELL(popup), gtk_separator_menu_item_new());
                continue;
            }
            GtkWidget* item = gtk_menu_item_new_with_label(Utf8(e.text).c_str());
            gtk_widget_set_sensitive(item, !(e.flags & (MF_GRAYED | MF_DISABLED)));
            g_object_set_data(G_OBJECT(item), "command", GUINT_TO_POINTER(e.id));
            g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* it, gpointer data) {
                                 static_cast<State*>(data)->choice =
                                     GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(it), "command"));
                             }),
                             &state);
            gtk_menu_shell_append(GTK_MENU_SHELL(popup), item);
        }
        g_signal_connect(popup, "selection-done",
                         G_CALLBACK(+[](GtkMenuShell*, gpointer data) { static_cast<State*>(data)->done = true; }), &state);
        g_signal_connect(popup, "deactivate",
                         G_CALLBACK(+[](GtkMenuShell*, gpointer data) { static_cast<State*>(data)->done = true; }), &state);
        gtk_widget_show_all(popup);
        // When the owner's view has a control whose lower-left corner is (x, y), the menu opens
        // just below that control; otherwise it opens at the pointer.
        CGtkDialogView* view = owner ? CGtkDialogView::FromHandle(owner->m_hWnd) : nullptr;
        GtkWidget* below = view ? view->ControlWithLowerLeft(x, y) : nullptr;
        // The current event, when there is one, is a copy that is freed once the menu has been
        // placed.
        GdkEvent* trigger = gtk_get_current_event();
        if (below && gtk_widget_get_realized(below))
            gtk_menu_popup_at_widget(GTK_MENU(popup), below, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
        else
            gtk_menu_popup_at_pointer(GTK_MENU(popup), trigger);
        if (trigger) gdk_event_free(trigger);
        // The hook sees the open menu before the loop waits for it to close.
        if (m_menuShown) m_menuShown(GTK_MENU(popup), menu);
        while (!state.done) gtk_main_iteration();
        while (gtk_events_pending()) gtk_main_iteration();
        // Read only after the pending events have been drained, so any events still queued when
        // the menu closed have been handled.
        choice = state.choice;
        gtk_widget_destroy(popup);
    });
    return choice;
}

// The view exists only while the loop runs. The loop ends when the dialog has ended or its window
// is gone, and the view is destroyed on leaving the lambda.
void CGtkNotifier::RunModal(CDialog& dialog)
{
    RunOnGtkThread([&] {
        CGtkDialogView view(dialog, m_parent);
        gtk_window_set_modal(view.GetWindow(), TRUE);
        view.Sync();
        // The hook receives the view once the window reflects the model, before any user event is
        // processed.
        if (m_modalShown) m_modalShown(view);
        while (!dialog.HasEnded() && IsWindow(view.GetHandle())) gtk_main_iteration();
    });
}
