#include "PageCommand.h"

#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CPRXOCXCtrl.h"
#include "CodePage.h"
#include "CWnd.h"
#include "CWebMovie.h"
#include "CWebPageSite.h"
#include "FailureCause.h"
#include "GtkNotifier.h"
#include "InterruptWatch.h"
#include "OutputFile.h"
#include "PathMap.h"
#include "RecordingFile.h"
#include "ScratchFolder.h"
#include "SpeechCommand.h"
#include "TerminalText.h"
#include "WaveDevice.h"

namespace {

// The movie's path (UTF-8) as the control takes it, in UTF-16.
std::u16string MovieAddress(const std::string& path)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
    return wide;
}

}  // namespace

namespace {

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The host's side of the control's events: each is printed; "reco.abort"
// (the learner gave up the sound card) closes the page, "reco.failure" (the
// speech control's own files failed: "FILE: CAUSE") ends it as failed. A
// pronunciation exercise tells its end with the message "result|INDEX|SCORE"
// or "timeout".
class HostEvents : public _DPRXOCXEvents {
public:
    bool started = false;
    bool abort = false;
    bool answered = false;
    std::string failure;
    void FSCommand(const std::u16string& command, const std::u16string& args) override
    {
        std::printf("FSCommand: %s(%s)\n", Narrow(command).c_str(), Narrow(args).c_str());
        std::fflush(stdout);
        started = true;
        if (command == u"reco.abort") abort = true;
        if (command == u"reco.failure" && failure.empty()) failure = Narrow(args);
        if (command == u"message" && (args.rfind(u"result|", 0) == 0 || args == u"timeout")) answered = true;
    }
};

// A printer whose jobs the host counts.
class CountedPrinter : public CPrintDestination {
public:
    CountedPrinter(std::shared_ptr<CPrintDestination> printer, int* jobs, std::string* error)
        : m_printer(std::move(printer)), m_jobs(jobs), m_error(error)
    {
    }
    std::string GetName() const override { return m_printer->GetName(); }
    std::string NewDocument() override { return m_printer->NewDocument(); }
    bool Submit(const std::string& document, const CString& title, std::string* reason) override
    {
        const bool sent = m_printer->Submit(document, title, reason);
        ++*m_jobs;
        if (!sent) *m_error = reason ? *reason : "not sent";
        return sent;
    }
    void Discard(const std::string& document) override
    {
        m_printer->Discard(document);
        ++*m_jobs;
        *m_error = "the page could not be printed";
    }

private:
    std::shared_ptr<CPrintDestination> m_printer;
    int* m_jobs;
    std::string* m_error;
};

// The PDF file of --print as a printer: the page is written in a scratch
// folder and taken in whole; the host puts it in place of the file once the
// run has done everything else.
class PdfFilePrinter : public CPrintDestination {
public:
    PdfFilePrinter(std::string file, std::string folder) : m_file(std::move(file)), m_folder(std::move(folder)) {}
    std::string GetName() const override { return m_file; }
    std::string NewDocument() override
    {
        const std::string document = m_folder + "/page.pdf";
        std::ofstream made(document, std::ios::binary | std::ios::trunc);
        return made ? document : std::string();
    }
    bool Submit(const std::string& document, const CString&, std::string* reason) override
    {
        std::ifstream in(document, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool read = in.good() || in.eof();
        in.close();
        Discard(document);
        if (!read || bytes.empty()) {
            if (reason) *reason = "the printed page cannot be read back";
            return false;
        }
        pdf = std::move(bytes);
        return true;
    }
    void Discard(const std::string& document) override
    {
        std::error_code ec;
        std::filesystem::remove(document, ec);
    }
    std::optional<std::string> pdf;  // the printed page, once taken

private:
    std::string m_file, m_folder;
};

// The host's notifier; with --print, the print setup answers with that PDF
// file (Letter at 200 dpi) instead of asking; with --printer, GTK's answers
// with that printer. In a run that no one watches, a message box answers its
// default button at once, its text on standard error.
class PageNotifier : public CGtkNotifier {
public:
    std::shared_ptr<PdfFilePrinter> pdf;
    int jobs = 0;
    std::string jobError;
    bool unattended = false;
    int MessageBox(const char* text, const char* caption, UINT type) override
    {
        if (!unattended) return CGtkNotifier::MessageBox(text, caption, type);
        const int answer = DefaultAnswer(type);
        std::string shown = PathTextToUtf8(text ? text : "");
        std::string lines;
        for (size_t at = 0; at < shown.size(); ++at)
            if (shown[at] != '\r') lines += shown[at];
        while (!lines.empty() && lines.back() == '\n') lines.pop_back();
        static const char* const kAnswers[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
        std::fprintf(stderr, "coursehost: message box \"%s\" answered %s, no one being there to answer: %s\n",
                     PathTextToUtf8(caption ? caption : "").c_str(), answer >= 1 && answer <= 7 ? kAnswers[answer] : "?",
                     lines.c_str());
        std::fflush(stderr);
        return answer;
    }
    bool PrintSetup(CPrintSetupRequest& request) override
    {
        if (!pdf) {
            if (!CGtkNotifier::PrintSetup(request)) return false;
            if (request.printer) request.printer = std::make_shared<CountedPrinter>(request.printer, &jobs, &jobError);
            return true;
        }
        request.printer = std::make_shared<CountedPrinter>(pdf, &jobs, &jobError);
        request.printableWidth = 1700;
        request.printableHeight = 2200;
        request.resolution = 200;
        return true;
    }
};

// The start limit of a run that no one watches, held from another thread:
// whatever blocks the page's loop, a movie that has not started past it
// ends the run with the reason and exit 1, what the run made removed as on
// an interrupt. The page's loop ends the run itself a little earlier.
class StartLimit {
public:
    explicit StartLimit(bool armed)
    {
        if (!armed) return;
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_ended.wait_for(lock, std::chrono::seconds(seconds + 5), [this] { return m_done; })) return;
            std::fprintf(stderr, "coursehost: the movie did not start within %d s\n", seconds);
            std::fflush(stderr);
            EndRunNow(1);
        });
    }
    ~StartLimit() { Disarm(); }
    StartLimit(const StartLimit&) = delete;
    StartLimit& operator=(const StartLimit&) = delete;
    void Disarm()
    {
        if (!m_thread.joinable()) return;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_done = true;
        }
        m_ended.notify_all();
        m_thread.join();
    }
    // 180 s, or the seconds VELMORA_PAGE_START_LIMIT gives (1 to 3600).
    const int seconds = Seconds();

private:
    static int Seconds()
    {
        const char* value = std::getenv("VELMORA_PAGE_START_LIMIT");
        const long given = value && *value ? std::strtol(value, nullptr, 10) : 0;
        return given > 0 && given <= 3600 ? static_cast<int>(given) : 180;
    }

    std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};

// Sends the movie's "print" and waits up to 20 s for the job it makes
// (the command reaches the page through the main loop); false, said, when
// the movie does not take it.
bool EmitPrint(CWebMovie* movie, const PageNotifier& notifier)
{
    std::string ignored;
    if (!movie || !movie->CallMovie("Emit", {"print", "Course page"}, &ignored)) {
        std::fprintf(stderr, "coursehost: the movie did not take the print command\n");
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (notifier.jobs == 0 && std::chrono::steady_clock::now() < end)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    return true;
}

// What the page shows once the movie has started: the picture taken of it,
// saved in screenshot, its video, the markup variables read back from the
// movie, and, when asked, the page printed by the movie's "print". The files
// take their places only once the print has come whole: a run that fails
// leaves the old ones.
int ReportPage(CWebPageSite& site, const char* screenshot, const std::string& picture, const char* print,
               const char* printer, PageNotifier& notifier)
{
    CWebMovie* movie = site.GetMovie();
    int rc = 0;
    std::string notPrinted;  // why the page was not printed
    if ((printer || print) && !EmitPrint(movie, notifier))
        rc = 1;
    else if ((printer || print) && notifier.jobs == 0)
        notPrinted = printer ? "no such printer, or it did not answer" : "the movie's print did not come within 20 s";
    else if (!notifier.jobError.empty())
        notPrinted = notifier.jobError;
    else if (print && !notifier.pdf->pdf)
        notPrinted = "nothing was printed";
    if (!notPrinted.empty()) rc = 1;
    if (screenshot && rc == 0) {
        if (const std::string failed = SaveOutputFile(screenshot, picture); failed.empty()) {
            std::printf("screenshot: %s\n", screenshot);
        } else {
            std::fprintf(stderr, "coursehost: cannot save %s: %s\n", screenshot, failed.c_str());
            rc = 1;
            // Both files or neither: the print made is not kept.
            if (print) notPrinted = std::string("it is not kept, since ") + screenshot + " was not saved";
        }
    }
    RECT r{};
    if (site.GetVideoPlacement(&r))
        std::printf("video: %s %ld,%ld-%ld,%ld shown\n", site.GetVideoFile().c_str(), static_cast<long>(r.left),
                    static_cast<long>(r.top), static_cast<long>(r.right), static_cast<long>(r.bottom));
    else
        std::printf("video: none\n");
    for (const char* name : {"_root.markupText", "_root.markupId", "_root.markupDone"})
        std::printf("%s = %s\n", name, movie ? movie->GetVariable(name).c_str() : "");
    if (print && rc == 0) notPrinted = SaveOutputFile(print, *notifier.pdf->pdf);
    if (!notPrinted.empty()) {
        std::fprintf(stderr, "coursehost: the page was not printed %s %s: %s\n", printer ? "on" : "to",
                     printer ? printer : print, notPrinted.c_str());
        rc = 1;
    } else if (printer && notifier.jobs > 0) {
        std::printf("printer: %s\n", printer);
    } else if (print && rc == 0) {
        std::printf("print: %s\n", print);
    }
    std::fflush(stdout);
    return rc;
}

// What the movie asks of speech on a page whose speech engine could not be
// registered: no speech object, so that no false cause is shown; the host
// ends the page with the real one once the movie starts recognition.
class PageSite : public CWebPageSite {
public:
    std::string speechProblem;  // why the engine is not there ("" when it is)
    bool speechWanted = false;
    bool CreateSpeechObject(CDuze1602Driver& driver) override
    {
        return speechProblem.empty() && CWebPageSite::CreateSpeechObject(driver);
    }
    void OnNoSpeechObject() override { speechWanted = true; }
};

// The picture of the window as PNG bytes; "" with why not in error.
std::string WindowPicture(GtkWidget* window, std::string* error)
{
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(window), 0, 0, gtk_widget_get_allocated_width(window),
                                                 gtk_widget_get_allocated_height(window));
    if (!shot) {
        *error = "no picture of the window";
        return {};
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* failure = nullptr;
    std::string bytes;
    if (gdk_pixbuf_save_to_buffer(shot, &buffer, &size, "png", &failure, nullptr))
        bytes.assign(buffer, size);
    else
        *error = failure ? failure->message : "the picture cannot be made";
    if (failure) g_error_free(failure);
    g_free(buffer);
    g_object_unref(shot);
    return bytes;
}

}  // namespace

void PrintPageHelp()
{
    std::printf(
        "usage: coursehost page [MOVIE] [--root FOLDER]... [--recording FILE] [--screenshot FILE]\n"
        "                       [--print FILE | --printer NAME]\n"
        "  shows a course page playing MOVIE (default: the sample page's movie); its\n"
        "  speech exercises record from the microphone, ALSA's \"default\" device (or the\n"
        "  one VELMORA_ALSA_DEVICE names)\n"
        "  --root FOLDER      a course folder the page may read (repeatable); the\n"
        "                     page reads nothing else but its own files, and sends\n"
        "                     nothing to the network; default: MOVIE's folder\n"
        "  --recording FILE   the recording FILE (16-bit mono WAVE at 11025, 22050 or\n"
        "                     44100 Hz) stands for the microphone: what it holds is\n"
        "                     heard as the learner speaking, then silence\n"
        "  --screenshot FILE  once the movie has started, saves the window as a PNG\n"
        "                     image in FILE, reports the page's video and markup\n"
        "                     variables and closes\n"
        "  --print FILE       then prints the page to the PDF file FILE\n"
        "  --printer NAME     then prints the page on the CUPS printer NAME\n"
        "  (with --recording, the picture is taken once the exercise has its answer)\n"
        "\n"
        "Files written: the FILE of --screenshot and the FILE of --print, nothing else;\n"
        "each is written beside the old one and takes its place only once whole (a\n"
        "failed save leaves the old file); a FILE that is a folder, a FIFO or a device\n"
        "is refused before the page opens.\n"
        "\n"
        "exit status: 0 shown and closed; 1 the page cannot be shown, or its speech\n"
        "exercise cannot record or keep the recording (no result is given then);\n"
        "2 bad usage; 130 interrupted (Ctrl-C).\n");
}

int PageCommand(int argc, char** argv)
{
    std::string movie = COURSEHOST_SAMPLE_MOVIE;
    const char* screenshot = nullptr;
    const char* print = nullptr;
    const char* printer = nullptr;
    std::vector<std::string> roots;
    const char* recording = nullptr;
    bool movieGiven = false;
    auto usage = [](const std::string& what) {
        std::fprintf(stderr, "coursehost page: %s (see coursehost page --help)\n", what.c_str());
        return 2;
    };
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        if (options && !std::strcmp(argv[i], "--")) {
            options = false;
            continue;
        }
        if (!options) {
            if (movieGiven) return usage(std::string("one MOVIE only, not also ") + argv[i]);
            movie = argv[i];
            movieGiven = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            PrintPageHelp();
            return 0;
        }
        if (!std::strcmp(argv[i], "--screenshot")) {
            if (i + 1 >= argc) return usage("--screenshot needs a FILE");
            screenshot = argv[++i];
        } else if (!std::strcmp(argv[i], "--recording")) {
            if (i + 1 >= argc) return usage("--recording needs a FILE");
            recording = argv[++i];
        } else if (!std::strcmp(argv[i], "--print")) {
            if (i + 1 >= argc) return usage("--print needs a FILE");
            print = argv[++i];
        } else if (!std::strcmp(argv[i], "--printer")) {
            if (i + 1 >= argc) return usage("--printer needs a NAME");
            printer = argv[++i];
        } else if (!std::strcmp(argv[i], "--root")) {
            if (i + 1 >= argc) return usage("--root needs a FOLDER");
            roots.emplace_back(argv[++i]);
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return usage(std::string("unknown option ") + argv[i]);
        } else if (movieGiven) {
            return usage(std::string("one MOVIE only, not also ") + argv[i]);
        } else {
            movie = argv[i];
            movieGiven = true;
        }
    }
    if (print && printer) return usage("--print and --printer: one of them");
    // Names the code page cannot write are refused, as by every command.
    const std::pair<const char*, const char*> named[] = {
        {"the movie ", movieGiven ? movie.c_str() : nullptr}, {"the recording ", recording},
        {"the screenshot ", screenshot}, {"the printed page ", print}};
    for (const auto& [what, path] : named)
        if (std::string ansi; path && !CommandLinePath(path, ansi)) {
            std::fprintf(stderr, "coursehost: %s%s\n", what, UnwritablePath(path).c_str());
            return 1;
        }
    for (const std::string& root : roots) {
        if (std::string ansi; !CommandLinePath(root, ansi)) {
            std::fprintf(stderr, "coursehost: the course folder %s\n", UnwritablePath(root).c_str());
            return 1;
        }
        if (!g_file_test(root.c_str(), G_FILE_TEST_IS_DIR)) {
            std::fprintf(stderr, "coursehost: no course folder %s\n", root.c_str());
            return 1;
        }
    }
    if (!g_file_test(movie.c_str(), G_FILE_TEST_IS_REGULAR)) {
        std::fprintf(stderr, "coursehost: no movie %s\n", movie.c_str());
        return 1;
    }
    if (const std::string why = print ? OutputFileProblem(print) : std::string(); !why.empty()) {
        std::fprintf(stderr, "coursehost: cannot print to %s: %s\n", print, why.c_str());
        return 1;
    }
    if (const std::string why = screenshot ? OutputFileProblem(screenshot) : std::string(); !why.empty()) {
        std::fprintf(stderr, "coursehost: cannot save %s: %s\n", screenshot, why.c_str());
        return 1;
    }
    const std::string movieName = movie;  // as given, for the messages
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "coursehost: no display to show the page on (set DISPLAY, or run under xvfb-run)\n");
        return 1;
    }
    // A printer nobody offers is told before the page opens, not after the
    // wait for a print job.
    if (printer && !CGtkNotifier().HasPrinter(printer)) {
        std::fprintf(stderr, "coursehost: no such printer %s (lpstat -p lists the printers CUPS offers)\n", printer);
        return 1;
    }
    // The printed page is written here first.
    std::optional<ScratchFolder> printing;
    if (print) {
        printing.emplace("print");
        if (!printing->made) {
            std::fprintf(stderr, "coursehost: cannot print to %s: no scratch folder for the page: %s\n", print,
                         DescribeSystemError(GetLastError()).c_str());
            return 1;
        }
    }
    gchar* absolute = g_canonicalize_filename(movie.c_str(), nullptr);
    movie = absolute;
    g_free(absolute);
    // The page's speech control finds the engine beside coursehost; where it
    // cannot be made known, the page's speech exercise cannot run and says why.
    std::string madeGood;
    const std::string speechProblem = RegisterEngineBesideHost(&madeGood);
    WarnOfMadeGoodSettings("coursehost", madeGood);
    if (recording) {
        Recording read;
        const std::string why = ReadRecording(recording, read);
        if (!why.empty()) {
            std::fprintf(stderr, "coursehost: %s\n", why.c_str());
            return 1;
        }
        // The file device stands in for the microphone, at the recording's rate.
        TestWaveDevice device;
        device.input = std::move(read.samples);
        device.rates = {read.rate};
        SetTestWaveDevice(device);
        std::printf("microphone: the recording %s\n", recording);
    } else {
        WAVEINCAPS caps{};
        (void)waveInGetDevCaps(0, &caps, sizeof caps);
        std::printf("microphone: ALSA device \"%s\"\n", caps.szPname);
    }
    std::fflush(stdout);
    struct ClearDevice {
        bool set;
        ~ClearDevice()
        {
            if (set) ClearTestWaveDevice();
        }
    } clearDevice{recording != nullptr};

    int rc = 0;
    {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window), "Course page");
        gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
        PageNotifier notifier;
        notifier.unattended = screenshot || print || printer || recording;
        if (print) notifier.pdf = std::make_shared<PdfFilePrinter>(print, MapPath(printing->path.c_str()));
        if (printer) notifier.SetPrinterName(printer);
        notifier.SetParent(GTK_WINDOW(window));
        SetNotifier(&notifier);
        // The host's main window, as the page finds it: GTK's activation of
        // the window reaches it as WM_ACTIVATEAPP.
        CWnd mainWindow;
        mainWindow.CreateEx(0, "CourseHost", "Course page", 0, RECT{0, 0, 800, 600}, nullptr, 0);
        AfxSetMainWnd(&mainWindow);
        g_signal_connect(window, "notify::is-active", G_CALLBACK(+[](GObject* w, GParamSpec*, gpointer data) {
                             static_cast<CWnd*>(data)->SendMessage(WM_ACTIVATEAPP, gtk_window_is_active(GTK_WINDOW(w)) ? 1 : 0, 0);
                         }),
                         &mainWindow);
        {
            PageSite site;
            site.speechProblem = speechProblem;
            site.SetCourseRoots(roots);
            HostEvents host;
            CPRXOCXCtrl control;
            control.SetEventSink(&host);
            control.Init(MovieAddress(movie), false);
            control.CreateControlWindow(site, RECT{0, 0, 800, 600});
            gtk_container_add(GTK_CONTAINER(window), site.GetWidget());
            bool closed = false;
            g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                                 *static_cast<bool*>(data) = true;
                                 return TRUE;
                             }),
                             &closed);
            g_signal_connect(window, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* r, gpointer data) {
                                 static_cast<CPRXOCXCtrl*>(data)->OnDraw(RECT{0, 0, r->width, r->height});
                             }),
                             &control);
            gtk_widget_show_all(window);

            StartLimit limit(notifier.unattended);
            const auto start = std::chrono::steady_clock::now();
            // Once the movie has started, and once what is reported is there
            // (with a recording, the exercise's answer).
            std::optional<std::chrono::steady_clock::time_point> startedAt, readyAt;
            // A tick wakes the loop, so that the time limits and the timers
            // (the speech control's time-out) hold while the page is idle.
            const guint tick = g_timeout_add(50, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
            while (!closed && !host.abort) {
                g_main_context_iteration(nullptr, TRUE);
                // What the libraries posted to this thread (the speech engine's
                // reports, timers) runs here, as in the host's message loop.
                MSG msg;
                while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) (void)DispatchMessage(&msg);
                // A movie the page cannot play ends the run, shown or not.
                if (!host.started && site.GetMovie() && !site.GetMovie()->GetMovieError().empty()) {
                    std::fprintf(stderr, "coursehost: the movie %s cannot be played: %s\n", movieName.c_str(),
                                 site.GetMovie()->GetMovieError().c_str());
                    rc = 1;
                    break;
                }
                // A recording the speech control could not keep: no result.
                if (!host.failure.empty()) {
                    std::fprintf(stderr, "coursehost: the pronunciation exercise cannot run: %s\n", host.failure.c_str());
                    rc = 1;
                    break;
                }
                // An exercise whose speech engine is not there, shown or not.
                if (site.speechWanted) {
                    std::fprintf(stderr, "coursehost: the pronunciation exercise cannot run: %s\n", speechProblem.c_str());
                    rc = 1;
                    break;
                }
                const auto now = std::chrono::steady_clock::now();
                if (host.started && !startedAt) {
                    startedAt = now;
                    limit.Disarm();
                }
                if (!startedAt) {
                    if (notifier.unattended && now - start > std::chrono::seconds(limit.seconds)) {
                        std::fprintf(stderr, "coursehost: the movie did not start within %d s\n", limit.seconds);
                        rc = 1;
                        break;
                    }
                    continue;
                }
                // Shown to the learner: open until closed.
                if (!screenshot && !print && !printer) continue;
                if (!readyAt) {
                    // An exercise on a recording: its answer first (the recording in real time).
                    if (recording && !host.answered) {
                        if (now - start > std::chrono::seconds(240)) {
                            std::fprintf(stderr, "coursehost: the exercise gave no answer within 240 s\n");
                            rc = 1;
                            break;
                        }
                        g_usleep(1000);
                        continue;
                    }
                    readyAt = now;
                }
                // Let the page draw what the movie asked for, then take the picture.
                if (now - *readyAt > std::chrono::milliseconds(1500)) {
                    std::string picture, why;
                    if (screenshot) picture = WindowPicture(window, &why);
                    if (screenshot && picture.empty()) {
                        std::fprintf(stderr, "coursehost: cannot save %s: %s\n", screenshot, why.c_str());
                        rc = 1;
                    } else if (ReportPage(site, screenshot, picture, print, printer, notifier) != 0) {
                        rc = 1;
                    }
                    break;
                }
                g_usleep(1000);
            }
            limit.Disarm();
            g_source_remove(tick);
            // No one to choose: the speech control's sound-card box answered Abort.
            if (host.abort && notifier.unattended) {
                std::fprintf(stderr, "coursehost: the pronunciation exercise cannot run: no sound card records at 11025, "
                                     "44100 or 22050 Hz; the page closed\n");
                rc = 1;
            }
            control.DestroyControlWindow();
        }
        SetNotifier(nullptr);
        g_signal_handlers_disconnect_by_data(window, &mainWindow);
        AfxSetMainWnd(nullptr);
        mainWindow.DestroyWindow();
        gtk_widget_destroy(window);
    }
    WarnOfLeftSpeechLock("coursehost");
    std::fflush(stdout);
    return rc;
}

std::string RunExerciseDemo(const std::string& wave, const std::string& picture)
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 && *x11) || (wayland && *wayland)) {
        // The cause, as without a display, before the page opens.
        std::string madeGood;
        if (const std::string problem = RegisterEngineBesideHost(&madeGood); !problem.empty()) return problem;
        WarnOfMadeGoodSettings("coursehost", madeGood);
        std::string movie = COURSEHOST_EXERCISE_MOVIE, recording = wave, shot = picture;
        char option1[] = "--recording", option2[] = "--screenshot";
        char* args[] = {movie.data(), option1, recording.data(), option2, shot.data()};
        return PageCommand(5, args) == 0 ? "" : "the pronunciation exercise did not run on the course page";
    }
    std::printf("No display for the course page: its recording is recognised among the exercise's answers.\n");
    return RunSpeechRoad(wave, "I would like a cup of tea.|How are you?|Where is the station?", "AME", false);
}
