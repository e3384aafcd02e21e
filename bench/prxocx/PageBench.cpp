// The real course page (run under xvfb-run; without a display it fails):
// - "waitMessage" to the value readable by the movie: the movie sends the
//   command, the control answers with the queued variable through the movie's
//   setter; beside a bare WebKitGTK round trip (a script posts a message, the
//   program answers by setting a page variable); goal: within 2x.
// - page start to the movie's first FSCommand, through the control and our
//   page; beside the same movie in Ruffle on a bare page that posts its
//   FSCommands (a page file, as ours, with our page's language and Ruffle's
//   folder); goal: within 1.2x.
// Same movie, same run; ours and the reference in turns over several rounds,
// each side reporting its median.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CPRXOCXCtrl.h"
#include "CWebMovie.h"
#include "CWebPageSite.h"

namespace {

constexpr int kRounds = 5;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

bool PumpUntil(const std::function<bool()>& done, int seconds = 60)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(200);
    }
    return true;
}

bool Display()
{
    static const bool ok = std::getenv("DISPLAY") && gtk_init_check(nullptr, nullptr);
    return ok;
}

std::string Movie()
{
    return std::string(PRXOCX_MOVIES) + "/test.swf";
}

// A movie decorator that notes when the movie's setter returns.
class TimedMovie : public IFlashMovie {
public:
    explicit TimedMovie(std::unique_ptr<IFlashMovie> movie) : m_movie(std::move(movie)) {}
    void PutMovie(const CString& a) override { m_movie->PutMovie(a); }
    void Play() override { m_movie->Play(); }
    void PutScaleMode(LONG m) override { m_movie->PutScaleMode(m); }
    LONG FlashVersion() override { return m_movie->FlashVersion(); }
    void PutMenu(bool m) override { m_movie->PutMenu(m); }
    bool SetVariable(const CString& name, const CString& value) override
    {
        const bool ok = m_movie->SetVariable(name, value);
        if (ok && name == "_root.bench") set = Clock::now();
        return ok;
    }
    CString GetVariable(const CString& name) override { return m_movie->GetVariable(name); }
    void MoveWindow(const RECT& r) override { m_movie->MoveWindow(r); }
    void SendToBottom() override { m_movie->SendToBottom(); }
    void SetFSCommandHandler(FSCommandHandler h) override { m_movie->SetFSCommandHandler(std::move(h)); }

    Clock::time_point set{};

private:
    std::unique_ptr<IFlashMovie> m_movie;
};

class TimedSite : public CWebPageSite {
public:
    std::unique_ptr<IFlashMovie> CreateMovie() override
    {
        auto movie = std::make_unique<TimedMovie>(CWebPageSite::CreateMovie());
        timed = movie.get();
        return movie;
    }
    TimedMovie* timed = nullptr;
};

class Host : public _DPRXOCXEvents {
public:
    bool started = false;
    Clock::time_point at{};
    void FSCommand(const std::u16string& command, const std::u16string&) override
    {
        if (command == u"message" && !started) {
            started = true;
            at = Clock::now();
        }
    }
};

// Our page in a window, the control over it.
struct OurPage {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    TimedSite site;
    Host host;
    CPRXOCXCtrl control;
    Clock::time_point start = Clock::now();

    OurPage()
    {
        gtk_container_add(GTK_CONTAINER(window), site.GetWidget());
        control.SetEventSink(&host);
        const std::string movie = Movie();
        control.Init(std::u16string(movie.begin(), movie.end()), false);
        control.CreateControlWindow(site, RECT{0, 0, 550, 400});
        gtk_widget_show_all(window);
    }
    ~OurPage()
    {
        control.DestroyControlWindow();
        gtk_widget_destroy(window);
    }
};

// The bare reference: a web view with a message handler.
struct BarePage {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitWebView* view = nullptr;
    bool loaded = false;
    int messages = 0;
    Clock::time_point firstMessage{};
    Clock::time_point start = Clock::now();

    // The page from text, or from the file at fileUri (a page that reads
    // files must come from one: WebKit gives a page loaded from text no
    // file access, and Ruffle could not read its WebAssembly).
    explicit BarePage(const std::string& html, const std::string& fileUri = {})
    {
        g_signal_connect(content, "script-message-received::bench",
                         G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self) {
                             auto* page = static_cast<BarePage*>(self);
                             if (page->messages++ == 0) page->firstMessage = Clock::now();
                         }),
                         this);
        webkit_user_content_manager_register_script_message_handler(content, "bench");
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
        WebKitSettings* settings = webkit_web_view_get_settings(view);
        webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
        webkit_settings_set_allow_universal_access_from_file_urls(settings, TRUE);
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        // The console on standard output, as on our page.
        const char* console = g_getenv("VELMORA_PAGE_CONSOLE");
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, console && *console == '1');
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                             if (event == WEBKIT_LOAD_FINISHED) static_cast<BarePage*>(self)->loaded = true;
                         }),
                         this);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_window_set_default_size(GTK_WINDOW(window), 550, 400);
        gtk_widget_show_all(window);
        // As our page: the language Ruffle is given (it refuses the
        // environment's "C").
        static const gchar* const languages[] = {"en-US", nullptr};
        webkit_web_context_set_preferred_languages(webkit_web_view_get_context(view), languages);
        const std::string base = "file://" + CWebPageSite::GetPageFolder() + "/";
        if (fileUri.empty())
            webkit_web_view_load_html(view, html.c_str(), base.c_str());
        else
            webkit_web_view_load_uri(view, fileUri.c_str());
    }
    ~BarePage()
    {
        gtk_widget_destroy(window);
        g_object_unref(content);
    }
};

// Ruffle alone on a page, posting the movie's FSCommands (with the fetch
// shim Ruffle needs for files); written once to a file of a private folder.
std::string RufflePage();

struct RufflePageFile {
    std::string folder, uri;
    RufflePageFile()
    {
        folder = (std::filesystem::temp_directory_path() / ("velmora-page-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/ruffle.html";
        std::ofstream(path, std::ios::binary) << RufflePage();
        gchar* text = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        uri = text ? text : "";
        g_free(text);
    }
    ~RufflePageFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const std::string& RufflePageUri()
{
    static const RufflePageFile file;
    return file.uri;
}

std::string RufflePage()
{
    return R"(<!DOCTYPE html><html><body style="margin:0"><div id="stage" style="width:550px;height:400px"></div>
<script>
const realFetch = window.fetch.bind(window);
window.fetch = function (input, init) {
  const href = typeof input === "string" ? input : (input && input.url) || String(input);
  const url = new URL(href, document.baseURI);
  if (url.protocol !== "file:") return realFetch(input, init);
  return new Promise(function (resolve, reject) {
    const x = new XMLHttpRequest(); x.open("GET", url.href); x.responseType = "arraybuffer";
    x.onload = function () { resolve(new Response(x.response, { status: 200, headers: { "Content-Type":
      url.pathname.endsWith(".wasm") ? "application/wasm" : "application/octet-stream" } })); };
    x.onerror = reject; x.send();
  });
};
</script>
<script src=")" + std::string("file://") + CWebPageSite::GetPageFolder() + R"(/node_modules/@ruffle-rs/ruffle/ruffle.js"></script>
<script>
const player = window.RufflePlayer.newest().createPlayer();
player.style.width = "100%"; player.style.height = "100%";
document.getElementById("stage").appendChild(player);
player.ruffle().addFSCommandHandler(function (c, a) { window.webkit.messageHandlers.bench.postMessage(c); return true; });
player.ruffle().load({ url: ")" + std::string("file://") + Movie() + R"(", splashScreen: false, allowScriptAccess: true,
  autoplay: "on", unmuteOverlay: "hidden", preferredRenderer: "canvas", logLevel: "error",
  publicPath: ")" + std::string("file://") + CWebPageSite::GetPageFolder() + R"(/node_modules/@ruffle-rs/ruffle/" });
</script></body></html>)";
}

BenchRounds MeasureStart()
{
    BenchRounds r;
    if (!Display()) return r;
    for (int round = -1; round < kRounds; ++round) {
        double ours = 0, ref = 0;
        auto runOurs = [&] {
            OurPage page;
            BENCH_EXPECT(PumpUntil([&] { return page.host.started; }), "page start: our page's movie sent no FSCommand");
            ours = Seconds(page.start, page.host.at);
        };
        auto runRef = [&] {
            BarePage page(RufflePage(), RufflePageUri());
            BENCH_EXPECT(PumpUntil([&] { return page.messages > 0; }), "page start: the bare page's movie sent no FSCommand");
            ref = Seconds(page.start, page.firstMessage);
        };
        if (round % 2 == 0) {
            runOurs();
            runRef();
        } else {
            runRef();
            runOurs();
        }
        if (round < 0) continue;  // the first round warms the caches
        r.ours.push_back(ours);
        r.ref.push_back(ref);
    }
    return r;
}

BenchRounds MeasureWaitMessage()
{
    BenchRounds r;
    if (!Display()) return r;
    OurPage page;
    BENCH_EXPECT(PumpUntil([&] { return page.host.started; }), "waitMessage: our page's movie did not start");
    // The pair stays queued: each "waitMessage" delivers it again.
    page.control.SetVariable(u"_root.bench", u"value");
    BarePage bare("<!DOCTYPE html><html><body><script>var answer = '';</script></body></html>");
    BENCH_EXPECT(PumpUntil([&] { return bare.loaded; }), "waitMessage: the bare page did not load");
    // The bare round trip: the page posts, the program answers into the page;
    // the answer is there when the script that sets it has returned.
    static Clock::time_point answered;
    g_signal_connect(bare.content, "script-message-received::bench",
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self) {
                         auto* page = static_cast<BarePage*>(self);
                         webkit_web_view_evaluate_javascript(
                             page->view, "answer = 'value'; ''", -1, nullptr, nullptr, nullptr,
                             +[](GObject* v, GAsyncResult* res, gpointer) {
                                 JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(v), res, nullptr);
                                 if (value) g_object_unref(value);
                                 answered = Clock::now();
                             },
                             nullptr);
                     }),
                     &bare);
    for (int round = -1; round < kRounds * 4; ++round) {
        double ours = 0, ref = 0;
        auto runOurs = [&] {
            page.site.timed->set = {};
            const auto start = Clock::now();
            std::string ignored;
            BENCH_EXPECT(page.site.GetMovie()->CallMovie("Emit", {"waitMessage", ""}, &ignored), "waitMessage: Emit");
            BENCH_EXPECT(PumpUntil([&] { return page.site.timed->set != Clock::time_point{}; }, 10),
                         "waitMessage: the value did not reach the movie");
            ours = Seconds(start, page.site.timed->set);
        };
        auto runRef = [&] {
            answered = {};
            const auto start = Clock::now();
            webkit_web_view_evaluate_javascript(bare.view, "window.webkit.messageHandlers.bench.postMessage('waitMessage'); ''",
                                                -1, nullptr, nullptr, nullptr, nullptr, nullptr);
            BENCH_EXPECT(PumpUntil([&] { return answered != Clock::time_point{}; }, 10),
                         "waitMessage: the bare answer did not arrive");
            ref = Seconds(start, answered);
        };
        if (round % 2 == 0) {
            runOurs();
            runRef();
        } else {
            runRef();
            runOurs();
        }
        if (round < 0) continue;
        r.ours.push_back(ours);
        r.ref.push_back(ref);
    }
    return r;
}

template <bool ours>
void StartBench(benchmark::State& state)
{
    static const BenchRounds r = MeasureStart();
    if (r.ours.empty()) {
        state.SkipWithError("no display: run under xvfb-run");
        BenchMismatch("page start: no display (run under xvfb-run)");
        return;
    }
    ReportRounds(state, r, ours, 1.2);
}

template <bool ours>
void WaitMessageBench(benchmark::State& state)
{
    static const BenchRounds r = MeasureWaitMessage();
    if (r.ours.empty()) {
        state.SkipWithError("no display: run under xvfb-run");
        BenchMismatch("waitMessage: no display (run under xvfb-run)");
        return;
    }
    ReportRounds(state, r, ours, 2.0);
}

}  // namespace

BENCHMARK(WaitMessageBench<true>)->Name("ours/page_waitMessage_to_movie")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WaitMessageBench<false>)->Name("ref/page_waitMessage_to_movie")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StartBench<true>)->Name("ours/page_start_to_first_fscommand")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StartBench<false>)->Name("ref/page_start_to_first_fscommand")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
