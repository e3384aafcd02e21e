// The real page: WebKitGTK showing our page, the movies written by our movie
// writer playing in Ruffle, under a virtual display.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "CPRXOCXCtrl.h"
#include "CPrxOcxDlg.h"
#include "CWebMovie.h"
#include "CWebPageSite.h"
#include "PageTestSupport.h"
#include "TestFolder.h"

namespace {

const int g_env = setenv("VELMORA_PLUGIN_DIR", PRXOCX_TEST_PLUGINS, 0) + setenv("VELMORA_PAGE_DIR", PRXOCX_PAGE_DIR, 0);

// Runs GTK's loop until the condition holds (looked at every 50 ms, as a
// movie polls); false after the deadline.
bool PumpUntil(const std::function<bool()>& done, int seconds = 60)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        if (std::chrono::steady_clock::now() >= next) {
            if (done()) return true;
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
}

void Pump(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    PumpUntil([&] { return std::chrono::steady_clock::now() > end; }, 60);
}

std::u16string Widen(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

class QuietNotifier : public CNotifier {
public:
    int MessageBox(const char*, const char*, UINT type) override { return DefaultAnswer(type); }
};

// A window holding a control whose page plays a movie of ours.
struct LivePage {
    QuietNotifier notifier;
    GtkWidget* window = nullptr;
    CWebPageSite site;
    CHostEvents host;
    CPRXOCXCtrl control;

    explicit LivePage(const char* movie)
    {
        SetNotifier(&notifier);
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 550, 400);
        gtk_container_add(GTK_CONTAINER(window), site.GetWidget());
        control.SetEventSink(&host);
        // A movie of ours, or a file named by its full path.
        control.Init(Widen(movie[0] == '/' ? std::string(movie) : std::string(PRXOCX_MOVIES) + "/" + movie), false);
        control.CreateControlWindow(site, RECT{0, 0, 550, 400});
        gtk_widget_show_all(window);
    }
    ~LivePage()
    {
        control.DestroyControlWindow();
        gtk_widget_destroy(window);
        SetNotifier(nullptr);
    }
    CWebMovie& Movie() { return *site.GetMovie(); }
    CPrxOcxDlg& Dlg() { return control.GetPage(); }
    bool HostGot(const char16_t* command, const char16_t* args) const
    {
        for (const auto& [c, a] : host.events)
            if (c == command && a == args) return true;
        return false;
    }
    // Waits for the movie's start-up message.
    void WaitStarted()
    {
        ASSERT_TRUE(PumpUntil([&] { return HostGot(u"message", u"started") || !Movie().GetMovieError().empty(); }))
            << "no message from the movie " << Movie().GetMovieUri();
        ASSERT_EQ(Movie().GetMovieError(), "");
    }
    // The movie sends this command, as a page would.
    void Emit(const std::string& command, const std::string& args)
    {
        std::string value;
        ASSERT_TRUE(Movie().CallMovie("Emit", {command, args}, &value)) << command;
    }
};

}  // namespace

class WebPage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display: run under xvfb-run";
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK cannot open the display";
    }
};

TEST_F(WebPage, TheMoviesMessageReachesTheHost)
{
    LivePage page("test.swf");
    page.WaitStarted();
    EXPECT_TRUE(page.Movie().IsMovieLoaded());
    page.Emit("message", "caf\xC3\xA9|2");
    EXPECT_TRUE(PumpUntil([&] { return page.HostGot(u"message", u"caf\u00e9|2"); }));
}

TEST_F(WebPage, AFileThatIsNoMovieIsReportedByThePlayer)
{
    // The player's error reaches the control as soon as it shows it: a
    // host need not wait out the time a movie has to start.
    TestFolder folder;
    folder.Put("page.swf", "<html>not a movie</html>\n");
    const std::string path = folder.Linux("page.swf");
    LivePage page(path.c_str());
    ASSERT_TRUE(PumpUntil([&] { return !page.Movie().GetMovieError().empty(); }, 30));
    EXPECT_EQ(page.Movie().GetMovieError(), "Not a valid swf: file://" + path);
    EXPECT_FALSE(page.HostGot(u"message", u"started"));
}

TEST_F(WebPage, WaitMessageDeliversTheQueuedValue)
{
    LivePage page("test.swf");
    page.control.SetVariable(u"_root.answer", u"forty-two");
    page.WaitStarted();
    EXPECT_EQ(page.Dlg().GetFlash().GetVariable("_root.answer"), "");
    page.Emit("waitMessage", "");
    EXPECT_TRUE(PumpUntil([&] { return page.Dlg().GetFlash().GetVariable("_root.answer") == "forty-two"; }));
    // The next pair after messageComputed.
    page.control.SetVariable(u"_root.next", u"\u00e9t\u00e9");
    page.Emit("messageComputed", "");
    page.Emit("waitMessage", "");
    EXPECT_TRUE(PumpUntil([&] { return page.Dlg().GetFlash().GetVariable("_root.next") == "\xC3\xA9t\xC3\xA9"; }));
    // A resize reaches the movie (the one at start came before the movie).
    page.control.OnDraw(RECT{0, 0, 500, 300});
    EXPECT_EQ(page.Dlg().GetFlash().GetVariable("_root.screenWidth"), "500");
    EXPECT_EQ(page.Dlg().GetFlash().GetVariable("_root.screenHeight"), "300");
}

TEST_F(WebPage, UnicodeCreateShowsABoxOverTheMovie)
{
    LivePage page("test.swf");
    page.WaitStarted();
    page.Emit("background.color", "FFFF00");
    page.Emit("unicode.create", "box|10|10|60|30|Hello");
    ASSERT_TRUE(PumpUntil([&] { return page.Dlg().GetBox("box") != nullptr; }));
    GtkWidget* area = page.site.GetBoxWidget(*page.Dlg().GetBox("box"));
    ASSERT_NE(area, nullptr);
    Pump(300);
    // A screenshot of the window: the box's yellow above the movie.
    GdkWindow* gdkWindow = gtk_widget_get_window(page.window);
    ASSERT_NE(gdkWindow, nullptr);
    GdkPixbuf* shot = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        if (shot) g_object_unref(shot);
        shot = gdk_pixbuf_get_from_window(gdkWindow, 0, 0, 550, 400);
        if (!shot) return false;
        const guchar* p = gdk_pixbuf_get_pixels(shot) + 100 * gdk_pixbuf_get_rowstride(shot) + 300 * gdk_pixbuf_get_n_channels(shot);
        return p[0] > 200 && p[1] > 200 && p[2] < 60;
    }, 20)) << "no yellow box at (300, 100)";
    gdk_pixbuf_save(shot, (std::string(PRXOCX_MOVIES) + "/box-screenshot.png").c_str(), "png", nullptr, nullptr);
    const guchar* outside = gdk_pixbuf_get_pixels(shot) + 300 * gdk_pixbuf_get_rowstride(shot) + 300 * gdk_pixbuf_get_n_channels(shot);
    EXPECT_FALSE(outside[0] > 200 && outside[1] > 200 && outside[2] < 60) << "the movie is yellow too";
    g_object_unref(shot);
}

TEST_F(WebPage, WithoutCallbacksVariablesFailAndReadEmpty)
{
    CTraceLog trace;
    ASSERT_TRUE(trace.IsLoaded());
    LivePage page("nocallbacks.swf");
    page.WaitStarted();
    trace.Clear();
    page.Dlg().SetFlashVariable("_root.x", "1");
    const std::string text = trace.Text();
    int failures = 0;
    for (size_t at = text.find("SetVariable failed ! (i="); at != std::string::npos; at = text.find("SetVariable failed ! (i=", at + 1))
        ++failures;
    EXPECT_EQ(failures, 10) << text;
    EXPECT_EQ(page.Dlg().GetFlash().GetVariable("_root.x"), "");
    EXPECT_EQ(page.Movie().FlashVersion(), 0x200000);
}

TEST_F(WebPage, NavigationAwayIsRefused)
{
    LivePage page("test.swf");
    page.WaitStarted();
    const std::string before = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(page.Movie().GetWidget()));
    std::string ignored;
    EXPECT_TRUE(page.Movie().RunScript("location.href = 'file:///etc/hostname'; ''", &ignored));
    EXPECT_TRUE(PumpUntil([&] { return page.Movie().GetRefusedNavigations() >= 1; }, 10));
    EXPECT_TRUE(page.Movie().RunScript("location.reload(); ''", &ignored));
    EXPECT_TRUE(PumpUntil([&] { return page.Movie().GetRefusedNavigations() >= 2; }, 10));
    Pump(200);
    EXPECT_EQ(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(page.Movie().GetWidget())), before);
    // The bridge still works.
    page.Emit("message", "still here");
    EXPECT_TRUE(PumpUntil([&] { return page.HostGot(u"message", u"still here"); }));
}
