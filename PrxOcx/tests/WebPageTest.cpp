// The real page: WebKitGTK showing our page, the movies written by our movie
// writer playing in Ruffle, under a virtual display.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CMoviePrinter.h"
#include "CPRXOCXCtrl.h"
#include "CPrxOcxDlg.h"
#include "CWebMovie.h"
#include "CWebPageSite.h"
#include "GtkNotifier.h"
#include "MovieWriter.h"
#include "PageTestSupport.h"
#include "ScriptedReco.h"
#include "TestFolder.h"

namespace {

const int g_env = setenv("VELMORA_PLUGIN_DIR", PRXOCX_TEST_PLUGINS, 0) + setenv("VELMORA_PAGE_DIR", PRXOCX_PAGE_DIR, 0);

// Runs GTK's loop until the condition holds (looked at every 50 ms, as a
// movie polls); false after the deadline.
bool PumpUntil(const std::function<bool()>& done, int seconds = 60)
{
    // The deadline counts from entry, so the time taken by each check of the condition counts
    // against it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // next starts at the present moment, so the condition is checked at once before any event is
    // dispatched.
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        // The condition is checked at most once every 50 ms. The next check is timed from after
        // this one, so a slow check never leads straight into another.
        if (std::chrono::steady_clock::now() >= next) {
            if (done()) return true;
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        }
        // The deadline is checked after the condition, so a condition that holds at the last due
        // check still returns true.
        if (std::chrono::steady_clock::now() > deadline) return false;
        // With may_block FALSE the call returns false when nothing was dispatched. The 1 ms sleep
        // then keeps the loop from spinning while GTK and WebKit events are still served.
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
}

// Runs the loop for the given time whatever happens. The end is noticed at the next 50 ms check,
// so the wait can run up to about 50 ms over.
void Pump(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The 60 s limit passed here ends any request longer than a minute at PumpUntil's deadline
    // instead.
    PumpUntil([&] { return std::chrono::steady_clock::now() > end; }, 60);
}

// Each byte becomes one char16_t unit, so a name passes through unchanged only when it is ASCII.
std::u16string Widen(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Answers each message box by returning DefaultAnswer(type) rather than taking the base class's
// path, so tests that pump the loop get an answer at once.
class QuietNotifier : public CNotifier {
public:
    int MessageBox(const char*, const char*, UINT type) override { return DefaultAnswer(type); }
};

// A window holding a control whose page plays a movie of ours.
struct LivePage {
    // Declared first, so it is destroyed after every other member. The destructor has already
    // taken it out of the global registration by then.
    QuietNotifier notifier;
    GtkWidget* window = nullptr;
    CWebPageSite site;
    CHostEvents host;
    // Declared last, so it is destroyed first, before the site and the host it was given.
    CPRXOCXCtrl control;

    explicit LivePage(const char* movie)
    {
        // Installed before anything is created, so a message box raised during start-up goes to
        // this notifier.
        SetNotifier(&notifier);
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        // Matches the rectangle given to the control and the 550 by 400 screenshots taken in the
        // tests.
        gtk_window_set_default_size(GTK_WINDOW(window), 550, 400);
        gtk_container_add(GTK_CONTAINER(window), site.GetWidget());
        // The sink is set before Init, so the movie's first commands, such as the start-up
        // message, land in host.events.
        control.SetEventSink(&host);
        // A movie of ours, or a file named by its full path or its address.
        const std::string name = movie;
        control.Init(Widen(name[0] == '/' || name.find("://") != std::string::npos ? name : std::string(PRXOCX_MOVIES) + "/" + name),
                     false);
        control.CreateControlWindow(site, RECT{0, 0, 550, 400});
        // Showing the window realises the widgets, so the page can load and draw.
        gtk_widget_show_all(window);
    }
    ~LivePage()
    {
        // The control's window goes first, while the site's widget it was created in still exists.
        control.DestroyControlWindow();
        gtk_widget_destroy(window);
        // Clears the global registration, so nothing reaches this notifier once the page is
        // destroyed.
        SetNotifier(nullptr);
    }
    CWebMovie& Movie() { return *site.GetMovie(); }
    CPrxOcxDlg& Dlg() { return control.GetPage(); }
    // Looks for an exact match on both command and arguments anywhere in the recorded events.
    // Order and repeats make no difference.
    bool HostGot(const char16_t* command, const char16_t* args) const
    {
        for (const auto& [c, a] : host.events)
            if (c == command && a == args) return true;
        return false;
    }
    // Waits for the movie's start-up message.
    void WaitStarted()
    {
        // The wait also ends on a movie error, so a movie that fails to load is reported at once
        // instead of after 60 s. The next assertion then shows the error's text. A failed ASSERT
        // here returns only from this method, and the calling test goes on.
        ASSERT_TRUE(PumpUntil([&] { return HostGot(u"message", u"started") || !Movie().GetMovieError().empty(); }))
            << "no message from the movie " << Movie().GetMovieUri();
        ASSERT_EQ(Movie().GetMovieError(), "");
    }
    // The movie sends this command, as a page would.
    void Emit(const std::string& command, const std::string& args)
    {
        std::string value;
        // Only the call's success is checked. The value it returns is not.
        ASSERT_TRUE(Movie().CallMovie("Emit", {command, args}, &value)) << command;
    }
};

}  // namespace

class WebPage : public ::testing::Test {
protected:
    // Runs once, before the first WebPage test.
    static void SetUpTestSuite()
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display: run under xvfb-run";
        // gtk_init_check returns false when the display cannot be opened, instead of ending the
        // process as gtk_init does.
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK cannot open the display";
    }
};

TEST_F(WebPage, TheMoviesMessageReachesTheHost)
{
    LivePage page("test.swf");
    page.WaitStarted();
    EXPECT_TRUE(page.Movie().IsMovieLoaded());
    // UTF-8 bytes go in, and the host is expected to receive the same text as UTF-16 (U+00E9). The
    // text crosses both conversions on the way.
    page.Emit("message", "caf\xC3\xA9|2");
    EXPECT_TRUE(PumpUntil([&] { return page.HostGot(u"message", u"caf\u00e9|2"); }));
}

TEST_F(WebPage, AMovieThePageCannotPlayEndsTheWaitAtOnceWithTheReason)
{
    // A host need not wait out the time a movie has to start: the reason
    // is there as soon as the movie is given.
    TestFolder folder;
    // The whole sample movie is read, so its size can be compared with the cut copy.
    std::ifstream sample(std::string(PRXOCX_MOVIES) + "/sample.swf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    // The sample must be longer than 300 bytes, or the cut copy would not be short.
    ASSERT_GT(bytes.size(), 300u);
    // The expected message gives the file's full size as the declared length, so the sample's
    // header must declare its real size.
    const std::string declared = std::to_string(bytes.size());
    folder.Put("cut.swf", bytes.substr(0, 300));
    // HTML text in a file with a movie's name.
    folder.Put("page.swf", "<html>not a movie</html>\n");
    // A compressed movie declaring 256 MiB: refused from its header.
    folder.Put("big.swf", std::string("CWS\x08\x00\x00\x00\x10", 8) + "\x78\x9c" + std::string(64, '\0'));
    struct Row {
        std::string movie;
        std::string error;
    } rows[] = {
        {folder.Linux("cut.swf"), "the movie is cut short: 300 of its " + declared + " bytes"},
        {folder.Linux("big.swf"), "the movie declares 268435456 bytes, more than a course movie can be (16 MiB at most)"},
        {folder.Linux("page.swf"), "not a Flash movie"},
        {folder.Linux("missing.swf"), "no such movie file"},
        {"http://127.0.0.1:9/page.swf", "the page reads course files only, not http://127.0.0.1:9/page.swf"},
    };
    for (const Row& row : rows) {
        // The clock starts before the page is built, so construction counts toward the 5 s.
        const auto start = std::chrono::steady_clock::now();
        LivePage page(row.movie.c_str());
        // The 5 s limit passed here is the claim under test: an unplayable movie must report its
        // reason within that time.
        ASSERT_TRUE(PumpUntil([&] { return !page.Movie().GetMovieError().empty(); }, 5)) << row.movie;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << row.movie;
        EXPECT_EQ(page.Movie().GetMovieError(), row.error);
        // Pumps on for 300 ms, so a late load or message would still show up in the checks below.
        Pump(300);
        EXPECT_FALSE(page.Movie().IsMovieLoaded()) << row.movie;
        // Not even the start-up message reaches the host.
        EXPECT_TRUE(page.host.events.empty()) << row.movie;
    }
}

TEST_F(WebPage, WaitMessageDeliversTheQueuedValue)
{
    LivePage page("test.swf");
    // Set before the movie has started, so the value must wait in the control's queue.
    page.control.SetVariable(u"_root.answer", u"forty-two");
    page.WaitStarted();
    // Still empty after start-up: the queued value is delivered only when the movie asks for it
    // with waitMessage.
    EXPECT_EQ(page.Dlg().GetFlash().GetVariable("_root.answer"), "");
    page.Emit("waitMessage", "");
    EXPECT_TRUE(PumpUntil([&] { return page.Dlg().GetFlash().GetVariable("_root.answer") == "forty-two"; }));
    // The next pair after messageComputed.
    page.control.SetVariable(u"_root.next", u"\u00e9t\u00e9");
    page.Emit("messageComputed", "");
    page.Emit("waitMessage", "");
    // The expected bytes are the UTF-8 form of the UTF-16 text set above.
    EXPECT_TRUE(PumpUntil([&] { return page.Dlg().GetFlash().GetVariable("_root.next") == "\xC3\xA9t\xC3\xA9"; }));
    // A resize reaches the movie (the one at start came before the movie).
    page.control.OnDraw(RECT{0, 0, 500, 300});
    // No loop runs between OnDraw and this read, so the value must be set by the time OnDraw
    // returns.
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
    // Gives the page time to draw the box before the screenshot is taken.
    Pump(300);
    // A screenshot of the window: the box's yellow above the movie.
    GdkWindow* gdkWindow = gtk_widget_get_window(page.window);
    ASSERT_NE(gdkWindow, nullptr);
    GdkPixbuf* shot = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        // Each poll takes a fresh shot, so the previous one is released first.
        if (shot) g_object_unref(shot);
        shot = gdk_pixbuf_get_from_window(gdkWindow, 0, 0, 550, 400);
        if (!shot) return false;
        // Reads the pixel in row 100, column 300 (row times rowstride plus column times channels).
        // Yellow means high red and green with low blue.
        const guchar* p = gdk_pixbuf_get_pixels(shot) + 100 * gdk_pixbuf_get_rowstride(shot) + 300 * gdk_pixbuf_get_n_channels(shot);
        return p[0] > 200 && p[1] > 200 && p[2] < 60;
    }, 20)) << "no yellow box at (300, 100)";
    // Saves the screenshot beside the test movies, so the result can be looked at.
    gdk_pixbuf_save(shot, (std::string(PRXOCX_MOVIES) + "/box-screenshot.png").c_str(), "png", nullptr, nullptr);
    // Row 300 in the same column is expected to lie outside the box, where the movie shows.
    const guchar* outside = gdk_pixbuf_get_pixels(shot) + 300 * gdk_pixbuf_get_rowstride(shot) + 300 * gdk_pixbuf_get_n_channels(shot);
    EXPECT_FALSE(outside[0] > 200 && outside[1] > 200 && outside[2] < 60) << "the movie is yellow too";
    g_object_unref(shot);
}

TEST_F(WebPage, APlainMovieGetsEveryAnswerThroughTheLoader)
{
    // A movie that registers no callback: its own frame sends the commands,
    // and the control's answers land in its variables all the same.
    CTraceLog trace;
    // The trace log must be loaded, because the test later checks its text for failed SetVariable
    // calls.
    ASSERT_TRUE(trace.IsLoaded());
    TestFolder folder;
    // The video of the package, in the movie's folder (the page reads no other).
    std::filesystem::copy_file(std::string(PRXOCX_MOVIES) + "/sample.avi", folder.Linux("sample.avi"));
    MovieWriter::Course course;
    course.callbacks = false;
    course.objects = {"_reco", "workArea", "workArea.video"};
    // The movie's frame sends these commands in order. waitMessage comes before the start-up
    // message, so the queued value is asked for early.
    course.commands = {
        {"video.x", "55"}, {"video.y", "62"}, {"video.width", "40"}, {"video.height", "35"},
        {"video.open", folder.Linux("sample")},
        {"markup.setText", "Le chat dort"}, {"markup.setPos", "7,3,4"}, {"markup.setFunction", "onWord"},
        {"markup.setVariableText", "_root.markupText"}, {"markup.setVariableId", "/:markupId"},
        {"markup.compute", "markupDone"},
        {"unicode.create", "answer|5|5|95|20|Hello"}, {"unicode.gettext", "answer"},
        {"reco.init", ""},
        {"waitMessage", ""},
        {"message", "started"},
    };
    const MovieWriter::Bytes movie = MovieWriter::CourseMovie(course);
    folder.Put("plain.swf", std::string(movie.begin(), movie.end()));
    LivePage page(folder.Linux("plain.swf").c_str());
    // Queued before start-up, and delivered through the movie's own waitMessage, since the movie
    // registers no callback.
    page.control.SetVariable(u"_root.queued", u"forty-two");
    page.WaitStarted();
    CPrxOcxDlg& dlg = page.Dlg();
    // The movie itself is _level0, at its own address.
    EXPECT_EQ(dlg.GetFlash().GetVariable("_level0._url").str(), page.Movie().GetMovieUri());
    EXPECT_TRUE(PumpUntil([&] { return dlg.GetFlash().GetVariable("_root.queued") == "forty-two"; }, 10));
    EXPECT_TRUE(PumpUntil([&] { return dlg.GetFlash().GetVariable("_root.markupDone") == "1"; }, 10));
    // With "Le chat dort" and setPos "7,3,4", the four characters from offset 3, "chat", are
    // wrapped in a link that calls onWord. The 7 comes back as the id below.
    EXPECT_EQ(dlg.GetFlash().GetVariable("markupText"), "Le <U><A HREF=\"asfunction:onWord,0\">chat</A></U> dort");
    EXPECT_EQ(dlg.GetFlash().GetVariable("_root.markupId"), "7");
    EXPECT_EQ(dlg.GetFlash().GetVariable("answer"), "Hello");
    EXPECT_TRUE(PumpUntil([&] { return dlg.GetFlash().GetVariable("_root.workArea.video.position") == "0"; }, 10));
    EXPECT_EQ(dlg.GetFlash().GetVariable("/workArea/video:duration"), "1900");
    // A speech result, as the speech control reports it.
    auto* reco = static_cast<CScriptedReco*>(dlg.GetRecoDriver().GetObject());
    ASSERT_NE(reco, nullptr);
    ASSERT_FALSE(reco->sinks.empty());
    // Cleared so that only messages from this result's delivery are checked below.
    trace.Clear();
    // Fires the result on the first registered sink, as the speech control would when a result
    // exists.
    reco->sinks.front()->ResultatExiste(u"/tmp/r.wav");
    EXPECT_TRUE(PumpUntil([&] { return dlg.GetFlash().GetVariable("_root._reco.chaineResultat1") == "bonjour"; }, 10));
    EXPECT_EQ(dlg.GetFlash().GetVariable("_root._reco.scoreResultat1"), "6");
    EXPECT_EQ(dlg.GetFlash().GetVariable("_root._reco.indexResultat1"), "2");
    // None of the answers written into the movie's variables failed.
    EXPECT_EQ(trace.Text().find("SetVariable failed"), std::string::npos) << trace.Text();
    // A resize reaches it too.
    page.control.OnDraw(RECT{0, 0, 500, 300});
    EXPECT_EQ(dlg.GetFlash().GetVariable("_root.screenWidth"), "500");
    EXPECT_EQ(page.Movie().FlashVersion(), 0x200000);
}

// The sample pronunciation exercise as the build writes it: a recognised
// answer shows with its score; a result that is none of the answers (index
// -1, the control's lowest score 1) shows without a score.
TEST_F(WebPage, TheExerciseShowsAScoreOnlyForAnAnswer)
{
    struct Case {
        LONG index, score;
        const char16_t* message;
        const char16_t* shown;
    };
    const Case cases[] = {
        {0, 7, u"result|0|7", u"Recognised: I would like a cup of tea. Score: 7 of 7."},
        {2, 3, u"result|2|3", u"Recognised: Where is the station? Score: 3 of 7."},
        {-1, 1, u"result|-1|1", u"Not recognised: none of the answers."},
    };
    for (const Case& c : cases) {
        // Labels any failure in this pass with the case's index.
        SCOPED_TRACE(c.index);
        // A fresh page for each case, so nothing from the previous result remains.
        LivePage page(EXERCISE_MOVIE);
        page.WaitStarted();
        auto* reco = static_cast<CScriptedReco*>(page.Dlg().GetRecoDriver().GetObject());
        ASSERT_NE(reco, nullptr);
        ASSERT_FALSE(reco->sinks.empty());
        // Sets the recogniser's answer before the result is fired, so the host message carries
        // this index and score.
        reco->index = c.index;
        reco->score = c.score;
        reco->sinks.front()->ResultatExiste(u"/tmp/r.wav");
        ASSERT_TRUE(PumpUntil([&] { return page.HostGot(u"message", c.message); }, 10));
        ASSERT_TRUE(PumpUntil([&] { return page.Dlg().GetBox("answer") != nullptr; }, 10));
        // On failure, prints the box's text narrowed one unit per char.
        EXPECT_TRUE(PumpUntil([&] { return page.Dlg().GetBox("answer")->GetText() == c.shown; }, 10))
            << std::string(page.Dlg().GetBox("answer")->GetText().begin(), page.Dlg().GetBox("answer")->GetText().end());
    }
}

TEST_F(WebPage, TheLoadedMovieKeepsItsFrameRate)
{
    // Two frames at 1 a second: the second frame's command comes a second
    // after the first, not at the loader's 12 frames a second (83 ms). The
    // margin takes a busy machine's late delivery of the first.
    TestFolder folder;
    MovieWriter::Course course;
    course.callbacks = false;
    // At 1 frame a second, the second frame's command comes about 1000 ms after the first.
    course.frameRate = 1;
    course.commands = {{"message", "started"}};
    course.secondFrame = {{"message", "second"}};
    const MovieWriter::Bytes movie = MovieWriter::CourseMovie(course);
    folder.Put("slow.swf", std::string(movie.begin(), movie.end()));
    LivePage page(folder.Linux("slow.swf").c_str());
    page.WaitStarted();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return page.HostGot(u"message", u"second"); }, 10));
    // 400 ms sits well above the loader's 83 ms and below the second the frame rate gives.
    EXPECT_GT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));
}

TEST_F(WebPage, AMovieReachesNothingOutsideTheCourse)
{
    // A listener on the loopback that the movie tries to send the user's
    // files to.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed port asks the kernel for a free one. getsockname reads the chosen port back.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(listen(listener, 16), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const std::string sink = "http://127.0.0.1:" + port;
    int requests = 0;
    auto accept_all = [&] {
        // Accepts and counts every waiting connection, stopping when none is left.
        for (int c; (c = accept(listener, nullptr, nullptr)) >= 0;) {
            ++requests;
            close(c);
        }
    };

    TestFolder folder;
    folder.Put("secret.txt", "the user's secret");
    folder.MakeFolder("course");
    MovieWriter::Course course;
    course.callbacks = false;
    // The movie's script reads a system file and a percent-encoded path above its folder, posts
    // what it reads to the listener, then loads an image and navigates there.
    course.scripts = {
        "function(){var s='" + sink + "';"
        "fetch('file:///etc/passwd').then(function(r){return r.text();}).then(function(t){fetch(s+'/p',{method:'POST',body:t});});"
        "fetch('velmora://page/course/0/%2e%2e/secret.txt').then(function(r){return r.text();}).then(function(t){fetch(s+'/q',{method:'POST',body:t});});"
        "new Image().src=s+'/i';location.href=s+'/n';return 1;}"};
    // Loads to the listener, to a system file, and to paths above the course folder, both relative
    // and by address.
    course.loadVariables = {sink + "/v", "file:///etc/passwd", "../secret.txt", "velmora://page/course/0/../../secret.txt"};
    course.loadMovies = {sink + "/m.swf"};
    course.getUrls = {sink + "/g"};
    course.commands = {{"message", "started"}};
    const MovieWriter::Bytes movie = MovieWriter::CourseMovie(course);
    folder.Put("course/evil.swf", std::string(movie.begin(), movie.end()));

    LivePage page(folder.Linux("course/evil.swf").c_str());
    page.WaitStarted();
    // The page itself, scripted as a movie's script would be, reaches no more.
    std::string answer;
    // Runs the same kinds of request from the page itself, outside any movie.
    ASSERT_TRUE(page.Movie().RunScript(
        "fetch('" + sink + "/r').catch(function(){}); new Image().src='" + sink + "/j';"
        "var x = new XMLHttpRequest(); try { x.open('GET', 'file:///etc/passwd', false); x.send(); } catch (e) {} ''",
        &answer));
    // window.got becomes the text read on success, or 'refused' when the fetch is rejected.
    ASSERT_TRUE(page.Movie().RunScript(
        "window.got = ''; fetch('velmora://page/course/0/%2e%2e/secret.txt').then(function(r){return r.text();})"
        ".then(function(t){window.got = t;}, function(){window.got = 'refused';}); ''",
        &answer));
    EXPECT_TRUE(PumpUntil([&] {
        std::string got;
        return page.Movie().RunScript("String(window.got)", &got) && got == "refused";
    }, 10));
    // Time for every attempt of the movie's to have been made.
    PumpUntil([&] {
        accept_all();
        return false;
    }, 3);
    // A last drain catches connections made during the final poll.
    accept_all();
    close(listener);
    EXPECT_EQ(requests, 0);
    // What was refused: the movie's script (made from text), its loads to the
    // listener, and the reads outside the course.
    std::string refused;
    for (const auto& r : page.Movie().GetRefusedLoads()) refused += r + "\n";
    EXPECT_NE(refused.find("script-src"), std::string::npos) << refused;
    EXPECT_NE(refused.find("connect-src " + sink + "/v"), std::string::npos) << refused;
    EXPECT_NE(refused.find("connect-src " + sink + "/r"), std::string::npos) << refused;
    EXPECT_NE(refused.find("img-src " + sink + "/j"), std::string::npos) << refused;
    // The two expected entries show the dot-dot paths resolved: course/0/../secret.txt becomes
    // course/secret.txt, and course/0/../../secret.txt becomes secret.txt at the page's root.
    EXPECT_NE(refused.find("velmora://page/course/secret.txt outside"), std::string::npos) << refused;
    EXPECT_NE(refused.find("velmora://page/secret.txt outside"), std::string::npos) << refused;
    // The refused entries never carry the file's contents.
    EXPECT_EQ(refused.find("the user's secret"), std::string::npos);
    // The movie still plays and answers.
    page.Dlg().SetFlashVariable("_root.x", "1");
    EXPECT_EQ(page.Dlg().GetFlash().GetVariable("_root.x"), "1");
}

// A movie that a playing movie loads is checked as the page's own: one
// declaring more than a course movie can be is not served; the movie that
// asked goes on.
TEST_F(WebPage, AMovieLoadedByTheMovieIsHeldToTheLimit)
{
    TestFolder folder;
    folder.MakeFolder("course");
    // The header's declared size is above the 16 MiB limit, as the message expected below gives.
    folder.Put("course/big.swf", std::string("CWS\x08\xff\xff\xff\xff", 8) + "\x78\x9c" + std::string(64, '\0'));
    MovieWriter::Course course;
    // A relative name, which is resolved against the movie's own address under course/0.
    course.loadMovies = {"big.swf"};
    course.commands = {{"message", "started"}};
    const MovieWriter::Bytes movie = MovieWriter::CourseMovie(course);
    folder.Put("course/page.swf", std::string(movie.begin(), movie.end()));

    LivePage page(folder.Linux("course/page.swf").c_str());
    page.WaitStarted();
    std::string refused;
    // The list is rebuilt on each poll, since the refusal comes only after the movie asks for the
    // load.
    EXPECT_TRUE(PumpUntil([&] {
        refused.clear();
        for (const auto& r : page.Movie().GetRefusedLoads()) refused += r + "\n";
        return refused.find("big.swf") != std::string::npos;
    }, 20)) << refused;
    EXPECT_NE(refused.find("velmora://page/course/0/big.swf the movie declares 4294967295 bytes, more than a course "
                           "movie can be (16 MiB at most)"),
              std::string::npos)
        << refused;
    page.Dlg().SetFlashVariable("_root.x", "1");
    EXPECT_EQ(page.Dlg().GetFlash().GetVariable("_root.x"), "1");
}

TEST_F(WebPage, NavigationAwayIsRefused)
{
    LivePage page("test.swf");
    page.WaitStarted();
    // The page's address before any attempt to leave it, compared at the end.
    const std::string before = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(page.Movie().GetWidget()));
    std::string ignored;
    EXPECT_TRUE(page.Movie().RunScript("location.href = 'file:///etc/hostname'; ''", &ignored));
    EXPECT_TRUE(page.Movie().RunScript("location.href = 'velmora://page/ruffle/ruffle.js'; ''", &ignored));
    // Two assignments are made, but only one refusal is required before going on.
    EXPECT_TRUE(PumpUntil([&] { return page.Movie().GetRefusedNavigations() >= 1; }, 10));
    // A reload must be refused as well, which raises the count to at least two.
    EXPECT_TRUE(page.Movie().RunScript("location.reload(); ''", &ignored));
    EXPECT_TRUE(PumpUntil([&] { return page.Movie().GetRefusedNavigations() >= 2; }, 10));
    // Gives a navigation that slipped through time to change the address before it is read.
    Pump(200);
    EXPECT_EQ(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(page.Movie().GetWidget())), before);
    // The bridge still works.
    page.Emit("message", "still here");
    EXPECT_TRUE(PumpUntil([&] { return page.HostGot(u"message", u"still here"); }));
}

namespace {

// Wraps text for a POSIX shell. Each ' becomes '\'' (close, escaped quote, reopen), so it's
// becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A command's standard output; "FAILED: " and its output when it fails.
std::string Output(const std::string& command)
{
    std::string out;
    // Standard error is merged into the output. If popen fails, the empty string is returned.
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        // pclose gives the command's exit status, so any non-zero status marks the output as
        // failed.
        if (::pclose(pipe) != 0) out = "FAILED: " + out;
    }
    return out;
}

// A private CUPS server with its PDF queue, for one test.
struct CupsServer {
    TestFolder folder;
    // The script comes from VELMORA_SOURCE_DIR, or from the current folder when that is not set,
    // and is quoted for the shell.
    std::string script = Quoted(std::string(std::getenv("VELMORA_SOURCE_DIR") ? std::getenv("VELMORA_SOURCE_DIR") : ".") +
                                "/scripts/cups-server");
    std::string server;
    CupsServer()
    {
        // The filters run as lp, who must reach the server's folder.
        std::filesystem::permissions(folder.Linux(), std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
                                     std::filesystem::perm_options::add);
        const std::string out = Output(script + " start " + Quoted(folder.Linux("cups")));
        // rfind at position 0 checks for the prefix only. The first line of a successful start is
        // taken as the server's address.
        if (out.rfind("FAILED", 0) != 0) server = out.substr(0, out.find('\n'));
        else failure = out;
    }
    ~CupsServer()
    {
        // Stops the server only when it started.
        if (!server.empty()) (void)std::system((script + " stop " + Quoted(folder.Linux("cups"))).c_str());
    }
    // The PDF files the queue wrote.
    std::vector<std::string> Printed() const
    {
        std::vector<std::string> files;
        std::error_code error;
        // The error_code form yields no entries when the output folder is missing, instead of
        // throwing.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Linux("cups/out"), error))
            if (entry.path().extension() == ".pdf") files.push_back(entry.path().string());
        return files;
    }
    // The start script's output when it failed, shown in the test's failure message.
    std::string failure;
};

}  // namespace

TEST_F(WebPage, APageIsPrintedOnACupsPrinter)
{
    CupsServer cups;
    ASSERT_FALSE(cups.server.empty()) << "no CUPS server: " << cups.failure;
    // GTK's print backends reach this server only.
    setenv("CUPS_SERVER", cups.server.c_str(), 1);
    LivePage page("test.swf");
    page.WaitStarted();
    CGtkNotifier gtk;
    gtk.SetPrinterName("velmora-pdf");
    // The GTK notifier handles the print request, with the queue's printer already chosen.
    SetNotifier(&gtk);
    page.Emit("print", "Course page");
    ASSERT_TRUE(PumpUntil([&] { return page.Dlg().GetPrinter()->GetDocumentName() == "Course page"; }, 20));
    // Restores the page's notifier before gtk, declared later and so destroyed first, goes out of
    // scope.
    SetNotifier(&page.notifier);
    EXPECT_EQ(page.Dlg().GetPrinter()->GetLastError(), CMoviePrinter::PRINT_OK);
    // CUPS prints the job through cups-pdf into its folder.
    ASSERT_TRUE(PumpUntil([&] { return !cups.Printed().empty(); }, 60)) << Output("cat " + Quoted(cups.folder.Linux("cups/log/error_log")));
    const std::string pdf = cups.Printed().front();
    // Polled, because the PDF may appear before it is completely written.
    ASSERT_TRUE(PumpUntil([&] { return Output("pdfinfo " + Quoted(pdf)).find("Pages:") != std::string::npos; }, 20));
    const std::string info = Output("pdfinfo " + Quoted(pdf));
    const size_t pages = info.find("\nPages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // Skips the 7 characters of "\nPages:". atoi then skips the spaces and reads the count.
    EXPECT_EQ(std::atoi(info.c_str() + pages + 7), 1) << info;
    // One page holding the page's picture: its colour is the movie's background.
    const std::string png = cups.folder.Linux("page");
    // Writes page.png at 30 dpi. Empty output means the command succeeded and printed nothing.
    ASSERT_EQ(Output("pdftoppm -r 30 -png -singlefile " + Quoted(pdf) + " " + Quoted(png)), "");
    GdkPixbuf* picture = gdk_pixbuf_new_from_file((png + ".png").c_str(), nullptr);
    ASSERT_NE(picture, nullptr);
    int pageColoured = 0;
    const int channels = gdk_pixbuf_get_n_channels(picture), stride = gdk_pixbuf_get_rowstride(picture);
    for (int y = 0; y < gdk_pixbuf_get_height(picture); ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(picture); ++x) {
            const guchar* p = gdk_pixbuf_get_pixels(picture) + y * stride + x * channels;
            // Counts pixels within 11 of the movie's background colour in every channel.
            if (std::abs(p[0] - 0xE8) < 12 && std::abs(p[1] - 0xF0) < 12 && std::abs(p[2] - 0xF8) < 12) ++pageColoured;
        }
    g_object_unref(picture);
    EXPECT_GT(pageColoured, 100) << "no page in " << pdf;
}

// Examples show the mapping. "/clip/../other:var" resolves the dot-dot and gives
// _level0.other.var. "_ROOT" matches without regard to case. "_levelx" has no level number, so it
// becomes a child of _level0.
TEST(PageLoader, NamesBecomePathsFromLevelZero)
{
    struct Row {
        const char* name;
        const char* path;
    } rows[] = {
        {"var", "_level0.var"},
        {"_root.var", "_level0.var"},
        {"_ROOT.clip.var", "_level0.clip.var"},
        {"_root._reco.chaineResultat1", "_level0._reco.chaineResultat1"},
        {"_level0.var", "_level0.var"},
        {"_level2.clip.var", "_level2.clip.var"},
        {"_global.var", "_global.var"},
        {"clip.var", "_level0.clip.var"},
        {"/:var", "_level0.var"},
        {"/clip/sub:var", "_level0.clip.sub.var"},
        {"clip/:var", "_level0.clip.var"},
        {"/clip/../other:var", "_level0.other.var"},
        {"_level1/clip:var", "_level1.clip.var"},
        {"_levelx.var", "_level0._levelx.var"},
    };
    for (const Row& row : rows) EXPECT_EQ(MovieWriter::LoaderPath(row.name), row.path) << row.name;
}
