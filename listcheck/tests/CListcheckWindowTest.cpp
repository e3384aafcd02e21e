// The checker's window on a private X server (ctest runs this program under
// xvfb-run): it shows the model's rows and button states.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "CListcheckWindow.h"
#include "GtkNotifier.h"
#include "ListcheckTestSupport.h"

namespace {

// Runs GTK's loop until the model is idle and no event waits.
void Settle(CListcheckDlg& dlg)
{
    // Gives up after 20 seconds, so a model that never goes idle lets the checks below fail
    // instead of hanging the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        // Once the model is idle the loop ends, and the last drain below shows any update it
        // posted on its way out.
        if (!dlg.IsBusy()) break;
        g_usleep(2000);
    }
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Every row and every button as the window shows it and as the model has it.
void ExpectMirrors(const CListcheckWindow& window, const CListcheckDlg& dlg)
{
    // Asserted rather than expected, so the loops below never ask the window for a row it lacks.
    ASSERT_EQ(window.ShownRowCount(), dlg.GetItemCount());
    for (int row = 0; row < dlg.GetItemCount(); ++row) {
        // kColumns bounds the column index on both sides; a mismatch names the row and column in
        // the failure.
        for (int column = 0; column < CListcheckDlg::kColumns; ++column)
            EXPECT_EQ(window.ShownText(row, column).str(), dlg.GetItemText(row, column).str())
                << "row " << row << ", column " << column;
        EXPECT_EQ(window.ShownRowSelected(row), dlg.GetItem(row).selected) << "row " << row;
    }
    // These five buttons are compared on both visibility and sensitivity; the progress bar below
    // only on visibility.
    for (const int id : {IDOK, IDC_VERIFY, IDC_CORRECT, IDC_NEXTERROR, IDCANCEL}) {
        EXPECT_EQ(window.ShownVisible(id), dlg.IsShown(id)) << "button " << id;
        EXPECT_EQ(window.ShownSensitive(id), dlg.IsEnabled(id)) << "button " << id;
    }
    EXPECT_EQ(window.ShownVisible(IDC_PROGRESS), dlg.IsShown(IDC_PROGRESS));
    EXPECT_EQ(window.ShownInfo().str(), dlg.GetInfoText().str());
}

}  // namespace

TEST(CListcheckWindow, MirrorsTheModel)
{
    // gtk_init_check returns false when no display can be opened, which stops the test here
    // instead of aborting inside GTK.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: this test runs under xvfb-run (Debian package xvfb)";
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    TestFolder folder;
    TempFolderInstalled temp(folder);
    RecordingNotifier notifier;
    NotifierInstalled installed(&notifier);
    // a.txt holds nine bytes to match its listed size of 9, b.txt three bytes listed with CRC
    // 0x42, and c.txt is listed but never created, so it is the row that fails verification.
    folder.Put("a.txt", "123456789");
    folder.Put("b.txt", "bbb");
    ListLayout layout;
    layout.flag = 1;
    layout.entries = {{"a.txt", 9, "a.txt"}, {"b.txt", 3, "", 0x42}, {"c.txt", 1, "", 0}};
    ASSERT_TRUE(WriteListWithPython(folder, "l.xfl", layout));

    CMessageQueue queue;
    CListcheckDlg dlg(queue);
    CListcheckWindow window(dlg, queue);
    // OnInitDialog starts the load, and the checks right after Show run before Settle, while the
    // model may still be busy.
    dlg.OnInitDialog(folder.Win("l.xfl"));
    window.Show();
    {
        SCOPED_TRACE("while the list loads");
        ExpectMirrors(window, dlg);
        EXPECT_FALSE(window.ShownSensitive(IDOK));
    }
    Settle(dlg);
    {
        SCOPED_TRACE("loaded");
        ASSERT_EQ(window.ShownRowCount(), 3);
        // Row 1's CRC of 0x42 shows as its hex digits right-aligned in eight characters: six
        // spaces, then 42.
        EXPECT_EQ(window.ShownText(1, 0).str(), "      42");
        EXPECT_EQ(window.ShownText(1, 2).str(), "b.txt");
        ExpectMirrors(window, dlg);
    }
    dlg.OnVerify();
    Settle(dlg);
    {
        SCOPED_TRACE("verified");
        EXPECT_EQ(window.ShownText(0, 3).str(), "Ok");
        EXPECT_EQ(window.ShownText(2, 3).str(), "Error");
        EXPECT_TRUE(window.ShownVisible(IDC_NEXTERROR));
        EXPECT_TRUE(window.ShownVisible(IDC_CORRECT));
        ExpectMirrors(window, dlg);
    }
    // Two steps land on row 2, so row 1 must be the first error the model finds.
    dlg.OnNextError();
    dlg.OnNextError();
    Settle(dlg);
    {
        SCOPED_TRACE("second error selected");
        EXPECT_TRUE(window.ShownRowSelected(2));
        ExpectMirrors(window, dlg);
    }
    // The test expects row 1, not the selected row 2, to read Corrected afterwards.
    dlg.OnCorrect();
    Settle(dlg);
    {
        SCOPED_TRACE("corrected");
        EXPECT_EQ(window.ShownText(1, 3).str(), "Corrected");
        ExpectMirrors(window, dlg);
    }
}

namespace {

// The first modal dialog shown, answered with response once it is up.
struct DialogAnswer {
    // Response given to the dialog; the cases pass both Windows-style ids such as IDNO and GTK
    // response codes.
    int response;
    std::string title;
    std::string text;
    // Set once a dialog was found and answered; the test reads it to learn the callback did its
    // work.
    bool answered = false;
};

// Timeout callback: answers the first visible GtkDialog among the toplevel windows and records its
// title and, for a message dialog, its text.
gboolean AnswerDialog(gpointer data)
{
    auto* answer = static_cast<DialogAnswer*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (!GTK_IS_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        answer->title = gtk_window_get_title(GTK_WINDOW(w->data)) ? gtk_window_get_title(GTK_WINDOW(w->data)) : "";
        if (GTK_IS_MESSAGE_DIALOG(w->data)) {
            gchar* text = nullptr;
            // g_object_get hands back a newly allocated copy of the text property, released below
            // with g_free.
            g_object_get(w->data, "text", &text, nullptr);
            answer->text = text ? text : "";
            g_free(text);
        }
        gtk_dialog_response(GTK_DIALOG(w->data), answer->response);
        answer->answered = true;
        break;
    }
    // Frees only the list; the windows themselves stay owned by GTK.
    g_list_free(windows);
    // Keeps the timeout alive until a dialog has appeared, so it polls every 20 ms until the
    // notifier shows one.
    return answer->answered ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

}  // namespace

// The GTK notifier shows its dialogs on GTK's thread, also when a worker
// asks, and gives the answer back to the caller.
TEST(CGtkNotifier, DialogsRunOnTheGtkThread)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: this test runs under xvfb-run (Debian package xvfb)";
    CGtkNotifier notifier;
    struct Case {
        const char* name;
        bool fromWorker;
        UINT type;
        int response;
        int want;
    };
    // The third case closes the window instead of pressing a button, which must come back as
    // IDCANCEL for an OK/Cancel box.
    const Case cases[] = {
        {"OK on this thread", false, MB_OK, IDOK, IDOK},
        {"Yes/No from a worker, No", true, MB_YESNO | MB_ICONQUESTION, IDNO, IDNO},
        {"OK/Cancel from a worker, closed", true, MB_OKCANCEL, GTK_RESPONSE_DELETE_EVENT, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogAnswer answer{c.response, "", ""};
        // Registered before MessageBox is called; on this thread it can only fire while the
        // notifier runs GTK's loop for its modal dialog.
        g_timeout_add(20, AnswerDialog, &answer);
        int got = 0;
        if (!c.fromWorker) {
            got = notifier.MessageBox("Cannot save the list file", "Listcheck", c.type);
        } else {
            std::atomic<bool> done{false};
            // got is written by the worker and read only after join, which orders the write before
            // the check.
            std::thread worker([&] {
                got = notifier.MessageBox("Cannot save the list file", "Listcheck", c.type);
                done = true;
            });
            // This thread runs GTK's loop meanwhile, as the program's main thread does.
            GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
            std::pair<GMainLoop*, std::atomic<bool>*> state(loop, &done);
            // Polls every 10 ms and quits the loop once the worker has returned; it removes itself
            // before the loop ends, so the stack state it points to is still alive whenever it
            // runs.
            g_timeout_add(10, [](gpointer data) -> gboolean {
                auto* s = static_cast<std::pair<GMainLoop*, std::atomic<bool>*>*>(data);
                if (!*s->second) return G_SOURCE_CONTINUE;
                g_main_loop_quit(s->first);
                return G_SOURCE_REMOVE;
            }, &state);
            g_main_loop_run(loop);
            g_main_loop_unref(loop);
            worker.join();
        }
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(answer.title, "Listcheck");
        EXPECT_EQ(answer.text, "Cannot save the list file");
        EXPECT_EQ(got, c.want);
    }

    // The file dialog, cancelled; a document on no drive is not opened.
    DialogAnswer cancel{GTK_RESPONSE_CANCEL, "", ""};
    g_timeout_add(20, AnswerDialog, &cancel);
    CFileDialogRequest request;
    // A Windows-style pattern; cancelling the dialog makes FileDialog return false.
    request.path = "C:\\tmp\\*.xfl";
    EXPECT_FALSE(notifier.FileDialog(request));
    EXPECT_TRUE(cancel.answered);
    EXPECT_FALSE(notifier.OpenDocument("\\\\server\\share\\log.txt"));
}
