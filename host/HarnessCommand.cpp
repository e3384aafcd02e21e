/*
 * Runs the trace harness on one learner and its course, either a folder given on the command line
 * or a scratch copy of the sample. A given learner is locked exclusively, and its course must sit
 * in course/ beside it. The course's discipline 1 is opened through the cg gateway, and a
 * diagnosis engine loads the learner onto its data. The harness windows are then created and shown
 * through a GTK presenter. An optional replay of Activity.evt and an optional screenshot walk come
 * next, comparing each view with its dialog model, followed by GTK's loop until the bar is closed.
 * Teardown unloads the engine, reporting unsaved files as warnings, and then destroys the windows.
 * Shown rewrites paths through the shared g_sample so that messages name the sample instead of its
 * copy.
 */
#include "HarnessCommand.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CArray.h"
#include "CButton.h"
#include "CDestination.h"
#include "CDiagnosisInt.h"
#include "CDiagnosisParms.h"
#include "CDialog.h"
#include "CFile.h"
#include "CGoal.h"
#include "CListBox.h"
#include "CListCtrl.h"
#include "CMenu.h"
#include "CProbebenchInt.h"
#include "CVelmoraParms.h"
#include "Coursebase.h"
#include "DemoResources.h"
#include "Evt.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "FolderLock.h"
#include "FolderTree.h"
#include "GtkDialogView.h"
#include "GtkNotifier.h"
#include "OutputFile.h"
#include "PathMap.h"
#include "RecordedActivity.h"
#include "ScratchFolder.h"
#include "TerminalText.h"
#include "Process.h"
#include "SystemFolders.h"
#include "VelmoraKeys.h"

namespace {

// The only discipline the harness opens. Its Param gives the language the engine is loaded with.
constexpr DWORD kDiscipline = 1;
// The harness's windows by template: the bar, the two views, the trace
// window, the relevant-exercise counts, the parameters dialog.
constexpr UINT kBar = 600, kExpected = 300, kUpdates = 800, kTrace = 1000, kCounts = 200, kParameters = 700;

// Prefixed "coursehost:" only, and always returns exit code 1.
int Fail(const std::string& what)
{
    std::fprintf(stderr, "coursehost: %s\n", what.c_str());
    return 1;
}

// Exit code 2, with a pointer to the help.
int Usage(const std::string& what)
{
    std::fprintf(stderr, "coursehost harness: %s (see coursehost harness --help)\n", what.c_str());
    return 2;
}

// The harness works on a scratch copy of the sample folder: a file of the
// copy is shown as the same file of the sample.
struct ShownSample {
    std::string scratch;  // Linux path of the copy, with a final slash
    std::string root;     // the sample folder as the person knows it
} g_sample;

// MapPath is tried first, and ToTerminal is used when it gives nothing. Example: with scratch
// "/tmp/h1/" and root "examples", the path "/tmp/h1/learner/Diag" is shown as
// "examples/learner/Diag". While scratch is empty nothing is rewritten.
std::string Shown(const CString& file)
{
    std::string path = MapPath(file.c_str());
    if (path.empty()) path = ToTerminal(file);
    if (!g_sample.scratch.empty() && path.compare(0, g_sample.scratch.size(), g_sample.scratch) == 0)
        return g_sample.root + "/" + path.substr(g_sample.scratch.size());
    return path;
}

// Appends the recorded failure cause, if any: "what: FILE: reason", or "what: reason" when the
// cause names no file.
int FailBecause(const std::string& what)
{
    const FailureCause cause = GetFailureCause();
    if (cause.IsEmpty()) return Fail(what);
    std::string file = cause.file.IsEmpty() ? std::string() : Shown(cause.file);
    return Fail(what + ": " + (file.empty() ? std::string() : file + ": ") + cause.reason.c_str());
}

// 1, told, when a trace line of the replay could not be written whole.
int TraceFailed()
{
    // 0 when the trace reports no failure, so callers can assign the result directly to rc.
    const FailureCause cause = CProbebenchInt::TraceFailure();
    if (cause.IsEmpty()) return 0;
    return Fail("the trace of the replay is not whole: " + Shown(cause.file) + ": " + cause.reason);
}

// Declared before the database is opened, so cgClose runs on every return that follows it,
// including the one for a failed open.
struct CourseClose {
    ~CourseClose() { cgClose(); }
};

// What went wrong in reads of the course that were done all the same (a
// folder's lock file that could not be removed), told when the run ends.
struct WarningsTold {
    // Runs when the run ends. Being declared after the lock and the scratch folder, it runs before
    // they are released.
    ~WarningsTold()
    {
        for (const FailureCause& warning : TakeWarnings())
            std::fprintf(stderr, "coursehost harness: warning: %s %s\n", Shown(warning.file).c_str(),
                         warning.reason.c_str());
    }
};

// A caption on one line, UTF-8.
std::string Printable(const CString& text)
{
    // Trailing CR/LF characters are removed first, then any other control byte becomes a space.
    // Example: "A\tB\r\n" becomes "A B".
    std::string out = PathTextToUtf8(text.c_str());
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return out;
}

// Runs GTK's loop for about ms milliseconds.
void Pump(int ms)
{
    // Drains all pending events, then sleeps 2 ms, until the deadline passes. The loop may run
    // past ms by up to one drain and one sleep.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        while (gtk_events_pending()) gtk_main_iteration();
        g_usleep(2000);
    }
}

// The recorded activity of the learner, analysed, between two choices.
std::string Replay(CDiagnosisInt& engine, RecordedActivity& activity)
{
    // The goal is set and saved with UpdateGoal before any choice is made, and a failed save ends
    // the replay.
    engine.GetGoal()->SetSubCptcSetLevelGroups(CCompetence::ALL, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_1);
    engine.GetGoal()->AddSemFam(10000);
    if (!engine.UpdateGoal()) return "cannot save the learner's goal";
    // A choice whose learner's file could not be saved is a failure: it
    // would stand on what the learner's folder does not hold.
    const auto choose = [&](const char* label) {
        // Fresh settings are made for each choice, initialised from VelmoraKeys.
        CVelmoraParms settings;
        settings.Init(VelmoraKeys, false, "");
        CDestination destination;
        bool reached = false;
        // Cleared so that any cause seen after GetNextActivity belongs to that call. A choice that
        // finds nothing still succeeds and prints "(none)".
        ClearFailureCause();
        const bool chosen = engine.GetNextActivity(CDiagnosisInt::NEXT_ACTIVITY, CDestination::LIEU_NONE, &destination,
                                                   &settings, &reached);
        if (!GetFailureCause().IsEmpty()) return false;
        std::printf("%s: %s\n", label, chosen ? destination.Format().c_str() : "(none)");
        return true;
    };
    if (!choose("first choice")) return "cannot save the learner during the first choice";
    // Cleared so that the caller's FailBecause reports the cause of the analysis, not one left
    // from the first choice.
    ClearFailureCause();
    if (!engine.AnalyzeActivityEvents(activity.events)) return "cannot save the learner after the activity";
    std::printf("activity: %d events\n", static_cast<int>(activity.events.GetSize()));
    if (!choose("second choice")) return "cannot save the learner during the second choice";
    // An empty string means success; each failure returns the message the caller passes to
    // FailBecause.
    return {};
}

// The walk of --screenshot: what each window shows against its model.
class Walk {
public:
    // Keeps references to the presenter and notifier, which must outlive the walk. failures counts
    // every mismatch and every picture that could not be made.
    Walk(CGtkDialogPresenter& presenter, CGtkNotifier& notifier) : m_presenter(presenter), m_notifier(notifier) {}

    int failures = 0;

    // Pumps before and after syncing the views, so that events from the last action are handled
    // both before and after the views are brought up to date.
    void Settle()
    {
        Pump(150);
        m_presenter.Refresh();
        CGtkDialogView::SyncAll();
        Pump(150);
    }

    // A missing view counts as a mismatch and gives null, which callers skip.
    CGtkDialogView* View(UINT id)
    {
        CGtkDialogView* view = m_presenter.ViewOf(id);
        if (!view) Mismatch(id, "no window", "a dialog");
        return view;
    }

    // Each call adds one failure, and any failure stops the pictures from being saved.
    void Mismatch(UINT id, const std::string& shown, const std::string& model)
    {
        std::fprintf(stderr, "coursehost harness: window %u shows %s, its model %s\n", id, shown.c_str(), model.c_str());
        ++failures;
    }

    // Caption, shown state, button states and list rows against the model.
    void Check(UINT id, bool visible)
    {
        // Compares the caption, the shown state in both view and model, each button's sensitivity
        // and each list's rows. It then prints a summary line. Example: "window 600 \"Bar\" shown
        // buttons ee-" for three buttons with the last one disabled.
        CGtkDialogView* view = View(id);
        if (!view) return;
        CDialog& model = view->GetDialog();
        CString caption;
        model.GetWindowText(caption);
        if (view->ShownTitle() != caption) Mismatch(id, view->ShownTitle().c_str(), caption.c_str());
        // The model and the view must each match the expected state; a disagreement on either side
        // gives one mismatch.
        if (view->ShownVisible() != visible || (model.IsWindowVisible() != FALSE) != visible)
            Mismatch(id, view->ShownVisible() ? "shown" : "hidden", visible ? "shown" : "hidden");
        std::string buttons, lists;
        // Visits the model window's children in z-order. Buttons are tried first, then list
        // controls, then list boxes; other controls are skipped.
        for (HWND h = GetTopWindow(model.m_hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            const int control = GetDlgCtrlID(h);
            CWnd* wnd = CWnd::FromHandle(h);
            if (dynamic_cast<CButton*>(wnd)) {
                const bool enabled = wnd->IsWindowEnabled() != FALSE;
                if (view->ShownSensitive(control) != enabled)
                    Mismatch(id, "button " + std::to_string(control) + (view->ShownSensitive(control) ? " enabled" : " disabled"),
                             enabled ? "enabled" : "disabled");
                buttons += enabled ? "e" : "-";
            } else if (auto* list = dynamic_cast<CListCtrl*>(wnd)) {
                // Only the first column of a list control is compared row by row; a list box is
                // compared by count only.
                CheckCount(id, *view, control, list->GetItemCount());
                for (int r = 0; r < list->GetItemCount(); ++r)
                    if (view->ShownCell(control, r, 0) != list->GetItemText(r, 0))
                        Mismatch(id, std::string("row ") + std::to_string(r) + " " + view->ShownCell(control, r, 0).c_str(),
                                 list->GetItemText(r, 0).c_str());
                lists += " " + std::to_string(list->GetItemCount()) + " row(s)";
            } else if (auto* box = dynamic_cast<CListBox*>(wnd)) {
                CheckCount(id, *view, control, box->GetCount());
                lists += " " + std::to_string(box->GetCount()) + " line(s)";
            }
        }
        std::printf("window %u \"%s\" %s%s%s\n", id, Printable(caption).c_str(),
                    visible ? "shown" : "hidden", buttons.empty() ? "" : (" buttons " + buttons).c_str(), lists.c_str());
    }

    void CheckCount(UINT id, CGtkDialogView& view, int control, int count)
    {
        // A row count that differs is one mismatch, naming the control id.
        if (view.ShownRowCount(control) != count)
            Mismatch(id, std::to_string(view.ShownRowCount(control)) + " rows in " + std::to_string(control),
                     std::to_string(count));
    }

    // Clicks a bar button in the window and, when its menu comes, chooses command.
    void ChooseFromBar(UINT button, UINT command)
    {
        // The handler is installed before the click because the menu is shown while the click is
        // being handled. It is cleared right after, so later menus are not chosen.
        CGtkDialogView* bar = View(kBar);
        if (!bar) return;
        m_notifier.SetMenuShownHandler([command](GtkMenu* menu, const CMenu&) {
            struct Choice {
                GtkMenu* menu;
                UINT command;
            };
            // Deferred by 100 ms. Each item whose "command" data equals command is activated, then
            // the heap-held Choice is freed. G_SOURCE_REMOVE makes the timeout fire once.
            g_timeout_add(100, +[](gpointer data) -> gboolean {
                auto* c = static_cast<Choice*>(data);
                GList* items = gtk_container_get_children(GTK_CONTAINER(c->menu));
                for (GList* it = items; it; it = it->next)
                    if (GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(it->data), "command")) == c->command)
                        gtk_menu_shell_activate_item(GTK_MENU_SHELL(c->menu), GTK_WIDGET(it->data), TRUE);
                g_list_free(items);
                delete c;
                return G_SOURCE_REMOVE;
            }, new Choice{menu, command});
        });
        // The bar button's widget is clicked as a user would.
        gtk_button_clicked(GTK_BUTTON(bar->GetControlWidget(static_cast<int>(button))));
        m_notifier.SetMenuShownHandler(nullptr);
        Settle();
    }

    // The parameters dialog from its button: its rows checked, then Cancel.
    void Parameters()
    {
        // seen records whether the modal handler ran during the click on button 609; if it did
        // not, that is a mismatch.
        CGtkDialogView* bar = View(kBar);
        if (!bar) return;
        bool seen = false;
        m_notifier.SetModalShownHandler([&](CGtkDialogView& view) {
            seen = true;
            Pump(200);
            CString caption;
            view.GetDialog().GetWindowText(caption);
            if (view.ShownTitle() != caption) Mismatch(kParameters, view.ShownTitle().c_str(), caption.c_str());
            // List 2015 is compared on columns 0 and 1 for each row. The image column counts as
            // shown exactly when the model's image index is 0 or 1.
            auto* list = view.GetDialog().GetControl<CListCtrl>(2015);
            if (!list) {
                Mismatch(kParameters, "no list", "list 2015");
            } else {
                CheckCount(kParameters, view, 2015, list->GetItemCount());
                for (int r = 0; r < list->GetItemCount(); ++r) {
                    if (view.ShownCell(2015, r, 0) != list->GetItemText(r, 0) ||
                        view.ShownCell(2015, r, 1) != list->GetItemText(r, 1))
                        Mismatch(kParameters, std::string("row ") + view.ShownCell(2015, r, 1).c_str(),
                                 list->GetItemText(r, 1).c_str());
                    if (view.ShownImage(2015, r) != (list->GetItemImage(r) == 0 || list->GetItemImage(r) == 1))
                        Mismatch(kParameters, std::string("the image of row ") + std::to_string(r), "its kind's");
                }
                std::printf("window %u \"%s\" shown, %d row(s), %s = %s; cancelled\n", kParameters,
                            Printable(caption).c_str(), list->GetItemCount(),
                            view.ShownCell(2015, CDiagnosisParms::TraceLevel, 1).c_str(),
                            view.ShownCell(2015, CDiagnosisParms::TraceLevel, 0).c_str());
            }
            // The parameters picture is taken while the dialog is up, before Cancel closes it.
            if (!m_screenshot.empty()) Shoot(m_screenshot + ".parameters.png");
            gtk_button_clicked(GTK_BUTTON(view.GetControlWidget(IDCANCEL)));
        });
        gtk_button_clicked(GTK_BUTTON(bar->GetControlWidget(609)));
        m_notifier.SetModalShownHandler(nullptr);
        if (!seen) Mismatch(kParameters, "no dialog", "a modal run");
        Settle();
    }

    // The whole screen as a PNG, kept to be saved in file once the walk is done.
    bool Shoot(const std::string& file)
    {
        // Captures the whole root window and encodes it as PNG in memory. It is only kept in
        // pictures, so nothing is written unless SavePictures runs later. buffer, error and shot
        // are freed on both paths.
        GdkWindow* root = gdk_get_default_root_window();
        GdkPixbuf* shot =
            gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
        GError* error = nullptr;
        gchar* buffer = nullptr;
        gsize size = 0;
        const bool made = shot && gdk_pixbuf_save_to_buffer(shot, &buffer, &size, "png", &error, nullptr);
        if (made) {
            pictures.emplace_back(file, std::string(buffer, size));
        } else {
            std::fprintf(stderr, "coursehost: cannot save %s: %s\n", file.c_str(), error ? error->message : "no picture");
            ++failures;
        }
        g_free(buffer);
        if (error) g_error_free(error);
        if (shot) g_object_unref(shot);
        return made;
    }

    // Each picture taken, put in place of its file; false (told) at the first that fails.
    bool SavePictures()
    {
        // Saved in the order taken. A failure stops the loop, so pictures after it are not
        // written.
        for (const auto& [file, bytes] : pictures)
            if (const std::string why = SaveOutputFile(file, bytes); !why.empty()) {
                std::fprintf(stderr, "coursehost: cannot save %s: %s\n", file.c_str(), why.c_str());
                return false;
            }
        return true;
    }

    // Base file of the walk, set by the caller. The parameters picture goes to it plus
    // ".parameters.png".
    std::string m_screenshot;
    std::vector<std::pair<std::string, std::string>> pictures;  // file, PNG bytes

private:
    CGtkDialogPresenter& m_presenter;
    CGtkNotifier& m_notifier;
};

// Places the windows side by side: the bar on top, the four others below.
void Arrange()
{
    // Screen coordinates per template id: the bar at the top left, the views on the row at y 22,
    // the trace and counts on the row at y 270.
    const struct {
        UINT id;
        int x, y;
    } places[] = {{kBar, 0, 0}, {kExpected, 0, 22}, {kUpdates, 330, 22}, {kTrace, 0, 270}, {kCounts, 380, 270}};
    // Goes through top-level windows and moves each one whose id is in places, keeping its size.
    // FALSE asks for no repaint.
    for (HWND h = GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT))
        for (const auto& p : places)
            if (GetDlgCtrlID(h) == static_cast<int>(p.id)) {
                RECT r{};
                ::GetWindowRect(h, &r);
                ::MoveWindow(h, p.x, p.y, r.right - r.left, r.bottom - r.top, FALSE);
                if (p.id == kBar)
                    if (HWND counts = ::GetDlgItem(h, static_cast<int>(kCounts))) {
                        ::GetWindowRect(counts, &r);
                        // A pop-up of the bar: placed from the bar's corner.
                        ::MoveWindow(counts, 380, 270, r.right - r.left, r.bottom - r.top, FALSE);
                    }
            }
}

}  // namespace

// Describes the same options and exit codes that HarnessCommand parses and returns.
void PrintHarnessHelp()
{
    std::printf(
        "usage: coursehost harness [LEARNER] [--replay] [--screenshot FILE]\n"
        "\n"
        "Opens the trace harness on a learner and its course, as the host application\n"
        "does: the navigation bar, and from its buttons the trace window, the\n"
        "profile-update views, the relevant-exercise counts, the exports and the\n"
        "parameters dialog. LEARNER is a learner's folder, worked on where it is; its\n"
        "course is the folder course/ beside it, as in examples/. Without LEARNER, a\n"
        "scratch copy of the sample (examples/ of the source tree coursehost was built\n"
        "from). Closing the bar ends it. It needs a display.\n"
        "\n"
        "  --replay           runs the learner's recorded activity (Activity.evt) between\n"
        "                     two choices of the next activity, the harness's lists and\n"
        "                     trace switched on, so that the windows fill\n"
        "  --screenshot FILE  walks the test-window menu's first four commands and the\n"
        "                     parameters dialog (cancelled) as a user would, checks that\n"
        "                     each window shows what its model holds, saves the screen as\n"
        "                     a PNG image in FILE, the screen with the parameters dialog\n"
        "                     in FILE.parameters.png, and closes the bar\n"
        "\n"
        "Files written: the learner's files (LEARNER, or the scratch copy of the sample,\n"
        "removed at the end), and with --screenshot FILE and FILE.parameters.png, each\n"
        "written beside the old one and put in its place once the walk has succeeded;\n"
        "a FILE that is a folder, a FIFO or a device is refused before the harness opens.\n"
        "The sample folder is not used when every user may write it or it belongs to\n"
        "another user.\n"
        "\n"
        "exit status: 0 the bar was closed; 1 no display, or a step failed (the reason on\n"
        "standard error); 2 bad usage; 130 interrupted (Ctrl-C).\n");
}

int HarnessCommand(int argc, char** argv)
{
    // After "--", any argument is a LEARNER. --screenshot takes the next argument even when it
    // begins with "-". A lone "-" is taken as LEARNER.
    const char* learnerArg = nullptr;
    const char* screenshot = nullptr;
    bool replay = false;
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        if (options && !std::strcmp(argv[i], "--")) {
            options = false;
            continue;
        }
        if (!options) {
            if (learnerArg) return Usage(std::string("one LEARNER only, not also ") + argv[i]);
            learnerArg = argv[i];
            continue;
        }
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            PrintHarnessHelp();
            return 0;
        }
        if (!std::strcmp(argv[i], "--replay")) {
            replay = true;
        } else if (!std::strcmp(argv[i], "--screenshot")) {
            if (i + 1 >= argc) return Usage("--screenshot needs a FILE");
            screenshot = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return Usage(std::string("unknown option ") + argv[i]);
        } else if (learnerArg) {
            return Usage(std::string("one LEARNER only, not also ") + argv[i]);
        } else {
            learnerArg = argv[i];
        }
    }
    // Both output files are checked before GTK starts, so a bad FILE is refused before any window
    // or learner file is touched.
    if (screenshot) {
        const std::string parameters = std::string(screenshot) + ".parameters.png";
        for (const std::string& file : {std::string(screenshot), parameters}) {
            if (std::string ansi; !CommandLinePath(file, ansi)) return Fail("the screenshot " + UnwritablePath(file));
            if (const std::string why = OutputFileProblem(file); !why.empty())
                return Fail("cannot save " + file + ": " + why);
        }
    }
    // Fails with exit code 1 and no window when no display can be opened.
    if (!gtk_init_check(nullptr, nullptr))
        return Fail("no display to show the harness on (set DISPLAY, or run under xvfb-run)");

    // A learner given is worked on where it is, with the course beside it;
    // without one, a scratch copy of the sample folder beside the program.
    CString course, learner;
    std::string courseShown;
    std::optional<ScratchFolder> scratch;
    // One run at a time on a learner: another is refused before it changes anything.
    FolderLock learnerLock;
    std::string lockShown;
    if (learnerArg) {
        // Trailing slashes are removed with "/" kept, so "learner//" becomes "learner". The
        // absolute, normalised path then goes through UnmapPath to give the Windows-style folder
        // with a final backslash.
        std::string given = learnerArg;
        while (given.size() > 1 && given.back() == '/') given.pop_back();
        std::string givenText;
        if (!CommandLinePath(given, givenText)) return Fail(UnwritablePath(given));
        if (!DirectoryExists(givenText.c_str())) return Fail("no learner folder " + given);
        const std::filesystem::path folder = std::filesystem::absolute(given).lexically_normal();
        std::string at = folder.string();
        while (at.size() > 1 && at.back() == '/') at.pop_back();
        learner = UnmapPath(at) + "\\";
        // A bare "\\" means UnmapPath gave nothing, so the folder maps to no drive.
        if (learner == "\\") return Fail("the learner folder " + given + " lies on no drive");
        const std::filesystem::path beside = std::filesystem::path(at).parent_path() / "course";
        courseShown = beside.string();
        std::string courseText;
        if (!CommandLinePath(courseShown, courseText)) return Fail(UnwritablePath(courseShown));
        if (!PathFileExists((courseText + "/Content.ini").c_str()))
            return Fail("no course beside the learner folder " + given + ": " + courseShown +
                        "/Content.ini is missing (the course is looked for in course/ beside the learner's folder)");
        course = UnmapPath(courseShown) + "\\";
        lockShown = given + "/.harness.lock";
        // The lock file lies inside the learner folder. ERROR_LOCK_VIOLATION is told as another
        // run holding it; any other code is told through DescribeSystemError.
        if (!learnerLock.Lock(learner + ".harness.lock", FolderLock::exclusive, 0)) {
            const DWORD code = GetLastError();
            if (code == ERROR_LOCK_VIOLATION)
                return Fail("another harness run is working on the learner " + given + " (it holds " + lockShown +
                            "): wait for its end");
            return Fail("cannot lock the learner " + given + " with " + lockShown + ": " + DescribeSystemError(code));
        }
    } else {
        // Both the course's Content.ini and the learner's Diag must exist, and the folder must
        // pass the trust check before anything is copied.
        const std::string sample = SampleFolder();
        if (sample.empty()) return Fail("cannot find the folder of coursehost, beside which the sample course is");
        std::string sampleText;
        if (!CommandLinePath(sample, sampleText)) return Fail(UnwritablePath(sample));
        for (const char* part : {"/course/Content.ini", "/learner/Diag"})
            if (!PathFileExists((sampleText + part).c_str()))
                return Fail("the sample course is not complete in " + sample + ": " + sample + part + " is missing");
        if (const std::string why = SampleFolderTrustProblem(sample); !why.empty()) return Fail(why);
        // Cleared so that FailBecause reports the cause of the copy failure.
        ClearFailureCause();
        scratch.emplace("harness");
        if (!scratch->made || !CopyFolderTree(sampleText.c_str(), scratch->path.c_str()))
            return FailBecause("cannot copy " + sample + " to a scratch folder");
        // From here on, Shown maps paths in the scratch copy back to the sample.
        g_sample = {MapPath(scratch->path.c_str()), sample};
        // course and learner are joined directly onto the scratch path.
        course = scratch->path + "course\\";
        learner = scratch->path + "learner\\";
        courseShown = sample + "/course";
    }

    // Declared after the scratch folder and the lock, so warnings are told on every return from
    // here, before those are released.
    WarningsTold warnings;
    CKeyedObArray<DWORD, CDisciplineInfo> disciplines;
    ClearFailureCause();
    // Disciplines are listed before the database is opened.
    if (!cgGetDisciplines(course, &disciplines))
        return FailBecause("cannot list the disciplines of the course " + courseShown);
    const CDisciplineInfo* info = disciplines.Find(kDiscipline);
    if (!info) return Fail("the course " + courseShown + " lists no discipline 1 (damaged?)");
    // Only the low byte of Param is kept. Example: Param 0x103 gives language 3.
    const BYTE language = static_cast<BYTE>(info->m_dwParam);
    CourseClose close;
    if (!cgOpen_Database(course, 0)) return FailBecause("cannot open the course " + courseShown + " with its database");
    if (!cgOpenDiagData(kDiscipline, 0, 0)) return FailBecause("cannot load the lesson and testable data");
    CDisciplineKey key;
    key.m_dwDisciplineId = kDiscipline;
    CLessonsData* lessons = cgGetDiagLessonsData(&key);
    CTestableData* testable = cgGetDiagTestableData(&key);
    if (!lessons || !testable) return Fail("the gateway lends no objects for discipline 1");

    CProbebenchInt harness;
    // engineDelete is declared after harness, so the engine is deleted first on every return,
    // before the harness it was loaded with.
    CDiagnosisInt* engine = CDiagnosisInt::NewDiagnosis();
    struct EngineDelete {
        CDiagnosisInt* engine;
        ~EngineDelete() { CDiagnosisInt::DeleteDiagnosis(engine); }
    } engineDelete{engine};
    // The recorded activity is read whole before the learner's files change.
    RecordedActivity activity;
    // Read before Load, as the comment above says, so a bad Activity.evt stops the run before the
    // learner's files change.
    if (replay) {
        const CString file = learner + "Activity.evt";
        if (const std::string failed = activity.Read(file, Shown(file)); !failed.empty())
            return Fail(failed);
    }
    // Cleared so that a failed Load is reported with its own cause.
    ClearFailureCause();
    if (!engine->Load(learner, language, language, 2, testable, lessons, &harness))
        return FailBecause("cannot load the learner");
    std::printf("learner: %s\n", MapPath(learner.c_str()).c_str());

    int rc = 0;
    CGtkNotifier notifier;
    // The notifier stays installed for as long as the windows exist, and is cleared only after
    // they are destroyed.
    SetNotifier(&notifier);
    {
        // Windows are created first, then bound to the engine, learner and lesson data. They are
        // arranged before Activate.
        CProbebenchInt::CreateWindows();
        CProbebenchInt::NewTestInstance(engine, learner);
        CProbebenchInt::SetLessonsData(lessons);
        CProbebenchInt::UpdateNavBarButtons(false);
        Arrange();
        CProbebenchInt::Activate(true);

        // Refresh builds the views. If the bar has none, rc is set, every later step is skipped
        // and teardown still runs.
        CGtkDialogPresenter presenter;
        presenter.Refresh();
        bool closed = false;
        CGtkDialogView* bar = presenter.ViewOf(kBar);
        if (bar) bar->SetCloseHandler([&closed] { closed = true; });
        else rc = Fail("the navigation bar was not made");
        if (bar) notifier.SetParent(bar->GetWindow());

        if (!rc && replay) {
            // Each value is set with false, in memory only as the comment says. The pump lets the
            // windows react before the replay.
            CDiagnosisParms* parms = engine->GetDiagParameters();
            // In memory only: the lists and the trace for the replay.
            parms->SetVal(CDiagnosisParms::LastWorkListActive, 1, false);
            parms->SetVal(CDiagnosisParms::ExpectedWorkListActive, 1, false);
            parms->SetVal(CDiagnosisParms::TraceLevel, 2, false);
            Pump(100);
            ClearFailureCause();
            const std::string failed = Replay(*engine, activity);
            // When the replay succeeds, rc takes the trace check's result, 0 when every line was
            // written.
            if (!failed.empty()) rc = FailBecause(failed);
            else rc = TraceFailed();
        }
        if (!rc && screenshot) {
            // Order: the bar, then commands 1 to 4 from bar button 613, each checked against its
            // window. Example: command 1 gives kExpected and command 4 gives kCounts. Then the
            // parameters dialog, then the bar again.
            Walk walk(presenter, notifier);
            walk.m_screenshot = screenshot;
            walk.Settle();
            walk.Check(kBar, true);
            const UINT windows[] = {kExpected, kUpdates, kTrace, kCounts};
            for (UINT command = 1; command <= 4; ++command) {
                walk.ChooseFromBar(613, command);
                walk.Check(windows[command - 1], true);
            }
            walk.Parameters();
            walk.Check(kBar, true);
            // The pictures are saved only when the walk found nothing wrong.
            if (walk.Shoot(screenshot) && !walk.failures) {
                if (walk.SavePictures())
                    std::printf("screenshot: %s\n", screenshot);
                else
                    ++walk.failures;
            }
            // A failed walk sets rc, which also skips the interactive loop below.
            if (walk.failures) rc = 1;
            // The user closes the bar.
            if (CGtkDialogView* shown = presenter.ViewOf(kBar)) gtk_window_close(shown->GetWindow());
            Pump(100);
        }
        // Handles one GTK event at a time until the bar is closed, refreshing the views after
        // each.
        while (!rc && !closed) {
            gtk_main_iteration();
            presenter.Refresh();
        }
        // Replay runs check the trace again after the interactive session, which may have added
        // lines.
        if (!rc && replay) rc = TraceFailed();
        // The learner's progress is saved last: when that or an earlier save of
        // data the engine rebuilds fails, the rest is kept (a second replay
        // would do the activity twice), and told; so is a failed save that a
        // later one made good.
        ClearFailureCause();
        // A failed Unload is only a warning: rc keeps its value.
        if (!engine->Unload()) {
            const FailureCause cause = GetFailureCause();
            std::fprintf(stderr, "coursehost harness: warning: a learner file is not saved: %s: %s\n",
                         Shown(cause.file).c_str(), cause.reason.c_str());
        }
        for (const FailureCause& later : engine->TakeSavedLater())
            std::fprintf(stderr,
                         "coursehost harness: warning: a learner file failed once, made good at a later try: %s: "
                         "%s\n",
                         Shown(later.file).c_str(), later.reason.c_str());
        for (const FailureCause& left : engine->TakeLeftBehind())
            std::fprintf(stderr, "coursehost harness: warning: a copy of an old learner file is left: %s: %s\n",
                         Shown(left.file).c_str(), left.reason.c_str());
        // A run that failed leaves the trace files as they were: its lines
        // would stand beside those of the next run.
        if (rc && replay && !CProbebenchInt::RestoreTraceFiles()) (void)TraceFailed();
        // Teardown runs in reverse of setup: the parent is cleared, the test instance is deleted,
        // the lesson data is unbound, then the windows are destroyed and the presenter is cleared.
        notifier.SetParent(nullptr);
        CProbebenchInt::DeleteTestInstance(engine);
        CProbebenchInt::SetLessonsData(nullptr);
        CProbebenchInt::DestroyWindows();
        presenter.Clear();
    }
    // Cleared only after the windows are destroyed, which happens inside the block above.
    SetNotifier(nullptr);
    // Released only when it was taken, which happens only for a given learner; a failed release is
    // a warning.
    if (learnerLock.IsLocked() && !learnerLock.Release())
        std::fprintf(stderr, "coursehost harness: warning: %s is not removed: %s\n", lockShown.c_str(),
                     DescribeSystemError(GetLastError()).c_str());
    // "closed" is printed only when every step succeeded.
    if (!rc) std::printf("closed\n");
    return rc;
}
