// The page's video: the geometry of the picture, real playback of videos the
// test makes with GStreamer's tools (a fakesink plays them), and the states
// the movie's commands and the application's activation lead to.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CCairoDC.h"
#include "CDXVideo.h"
#include "CPRXOCXCtrl.h"
#include "CPrxOcxDlg.h"
#include "CVideoFrame.h"
#include "PageTestSupport.h"
#include "PathMap.h"
#include "TestFolder.h"

namespace {

// As a namespace-scope initializer, this runs before any test. An overwrite flag of 0 keeps a
// plugin directory already set in the environment.
const int g_videoPluginDir = setenv("VELMORA_PLUGIN_DIR", PRXOCX_TEST_PLUGINS, 0);

// Rectangles as "left,top,right,bottom" text, so a failed EXPECT_EQ prints every edge.
std::string VidRect(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Runs the command through the shell with stderr merged into the output, and reads to end of file.
// A nonzero exit status prefixes "FAILED(status): ". If popen itself fails, the result is empty. A
// command that succeeds silently therefore returns "", which the cp step below relies on.
std::string VidRun(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        const int status = ::pclose(pipe);
        if (status != 0) out = "FAILED(" + std::to_string(status) + "): " + out;
    }
    return out;
}

// The test videos: 50 frames of 320 x 240 at 25/s, made once for the program.
struct VidFiles {
    TestFolder folder;
    std::string error;
    VidFiles()
    {
        // 50 buffers at 25 per second make each clip 2 s long.
        const std::string source = "gst-launch-1.0 -q videotestsrc num-buffers=50 ! video/x-raw,width=320,height=240,framerate=25/1 ! ";
        for (const auto& [encode, name] :
             {std::pair<std::string, std::string>{"jpegenc ! avimux", "clip.avi"},
              {"mpeg2enc format=0 ! mpegpsmux", "clip.mpg"},
              {"jpegenc ! avimux", "only.avi"}}) {
            const std::string out = VidRun(source + encode + " ! filesink location=" + folder.Linux(name));
            // An rfind at position 0 is a prefix test for the "FAILED" marker from VidRun.
            if (out.rfind("FAILED", 0) == 0) error += name + ": " + out + "\n";
        }
    }
    // The discoverer's duration of a file in ms.
    long Duration(const std::string& name) const
    {
        const std::string out = VidRun("gst-discoverer-1.0 " + folder.Linux(name));
        const size_t at = out.find("Duration: ");
        if (at == std::string::npos) return -1;
        int h = 0, m = 0;
        double s = 0;
        if (std::sscanf(out.c_str() + at + 10, "%d:%d:%lf", &h, &m, &s) != 3) return -1;
        // The hours and minutes are multiplied in long, and the seconds are rounded to the nearest
        // ms by the + 0.5.
        return static_cast<long>((h * 3600 + m * 60) * 1000L + static_cast<long>(s * 1000 + 0.5));
    }
};

// A function-local static, so the pipelines run once, on the first test that asks for them, and
// later calls reuse the same folder.
const VidFiles& Videos()
{
    static VidFiles files;
    return files;
}

// A control with its page in a test site (fakesinks), the video rectangle set.
struct VidPage {
    // Declared before the control, so the site is built first and outlives the control during
    // destruction.
    CTestSite site;
    CPRXOCXCtrl control;
    explicit VidPage(const RECT& bounds = RECT{0, 0, 400, 300})
    {
        // The course folder the movie may name files of.
        if (Videos().error.empty()) {
            EXPECT_TRUE(site.AddFileRoot(Videos().folder.Linux()));
        }
        control.Init(u"page.swf", false);
        control.CreateControlWindow(site, bounds);
        // x, y, width and height are percentages of the control's client area, with width and
        // height added to x and y: 10 + 50 puts the right edge at 60 % (240 of 400).
        Send("video.x", "10");
        Send("video.y", "20");
        Send("video.width", "50");
        Send("video.height", "40");
    }
    CPrxOcxDlg& Dlg() { return control.GetPage(); }
    CFakeMovie& Movie() { return *site.movie; }
    void Send(const char* command, const std::string& args) { Movie().Send(command, args.c_str()); }
    // Checks count first, so an absent variable reads as "<unset>" without operator[] inserting an
    // empty entry.
    std::string Var(const char* name) { return Movie().variables.count(name) ? Movie().variables[name] : "<unset>"; }
    // Runs what the video posted until the condition holds (at most 10 s).
    template <class F>
    bool DispatchUntil(F condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            site.GetQueue().WaitAndDispatch(20);
        }
        return true;
    }
};

}  // namespace

TEST(VideoGeometry, OpeningScale)
{
    struct Case {
        const char* name;
        RECT given;
        SIZE native;
        bool enlarge;
        const char* picture;
    };
    // For example, a target of 800 × 300 with a 320 × 240 picture scales by 300 / 240 = 1.25 to
    // 400 × 300, centred at (800 − 400) / 2 = 200. In the 101-wide case the half-pixel offset 0.5
    // rounds up to 1.
    const std::vector<Case> cases = {
        {"same size", {0, 0, 320, 240}, {320, 240}, true, "0,0,320,240"},
        {"wider target, enlarged", {0, 0, 800, 300}, {320, 240}, true, "200,0,600,300"},
        {"taller target, enlarged", {0, 0, 320, 480}, {320, 240}, true, "0,120,320,360"},
        {"wider target, not enlarged: native size centred", {10, 10, 810, 310}, {320, 240}, false, "250,40,570,280"},
        {"smaller target, not enlarged: reduced", {0, 0, 160, 240}, {320, 240}, false, "0,60,160,180"},
        {"native size 0: the given size", {5, 6, 105, 56}, {0, 0}, true, "5,6,105,56"},
        {"native width 0: the given width, the height scaled", {0, 0, 100, 100}, {0, 50}, true, "0,25,100,75"},
        {"half up: 0.5 goes up", {0, 0, 101, 100}, {100, 100}, true, "1,0,101,100"},
        {"half up on the scale: 3 x 1.5 = 4.5 -> 5", {0, 0, 5, 3}, {3, 2}, true, "0,0,5,3"},
        {"off the origin", {100, 50, 420, 290}, {160, 120}, true, "100,50,420,290"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VidRect(CDXVideo::ScalePicture(c.given, c.native, c.enlarge)), c.picture);
    }
}

TEST(VideoGeometry, FitRectKeepsTheAspect)
{
    struct Case {
        const char* name;
        RECT rect;
        SIZE native;
        const char* fitted;
    };
    // Wider case: 150 × 320 / 240 = 200 wide, centred at (400 − 200) / 2 = 100. Truncated case: 33
    // × 3 = 99. With zero height the width is 0 and the edges meet at 25.
    const std::vector<Case> cases = {
        {"wider: width from the height, centred", {0, 0, 400, 150}, {320, 240}, "100,0,300,150"},
        {"taller: height from the width, centred", {0, 0, 200, 400}, {320, 240}, "0,125,200,275"},
        {"same aspect", {10, 20, 330, 260}, {320, 240}, "10,20,330,260"},
        {"odd difference: integer division", {0, 0, 201, 100}, {2, 1}, "0,0,200,100"},
        {"truncated width", {0, 0, 100, 33}, {3, 1}, "0,0,99,33"},
        {"empty rectangle", {0, 0, 0, 0}, {320, 240}, "0,0,0,0"},
        {"no native size: the whole rectangle", {0, 0, 50, 40}, {0, 0}, "0,0,50,40"},
        {"zero height", {0, 0, 50, 0}, {320, 240}, "25,0,25,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VidRect(CVideoFrame::FitAspect(c.rect, c.native)), c.fitted);
    }
}

// The bands around the picture are in client coordinates, wherever the page
// stands on the screen; they are painted in the page colour.
TEST(VideoGeometry, BackgroundBandsAroundThePicture)
{
    ASSERT_EQ(Videos().error, "");
    // The page stands at 300,200 on the screen, yet the bands are expected from 0,0, in client
    // coordinates.
    VidPage page(RECT{300, 200, 700, 500});
    RECT bands[4];
    // With no video, a single band covers the whole 400 × 300 client area.
    ASSERT_EQ(page.Dlg().GetBackgroundBands(bands), 1);
    EXPECT_EQ(VidRect(bands[0]), "0,0,400,300");

    page.Send("video.open", Videos().folder.Linux("clip.avi"));
    ASSERT_NE(page.Dlg().GetVideoFrame(), nullptr);
    // Video rectangle 10 %, 20 %, 60 %, 60 % of 400 x 300: 40,60 - 240,180;
    // a 320 x 240 picture fits 160 x 120, centred.
    EXPECT_EQ(VidRect(page.Dlg().GetVideoRect()), "40,60,240,180");
    const RECT picture = page.Dlg().GetVideoFrame()->GetVideoRect();
    EXPECT_EQ(VidRect(picture), "60,60,220,180");
    // Four bands: a full-width strip above and one below the picture, and the left and right
    // pieces between them, all of the same height as the picture.
    ASSERT_EQ(page.Dlg().GetBackgroundBands(bands), 4);
    EXPECT_EQ(VidRect(bands[0]), "0,0,400,60");
    EXPECT_EQ(VidRect(bands[1]), "0,60,60,180");
    EXPECT_EQ(VidRect(bands[2]), "0,180,400,300");
    EXPECT_EQ(VidRect(bands[3]), "220,60,400,180");

    page.Send("background.color", "FF8000");
    CCairoDC dc(400, 300);
    EXPECT_TRUE(page.Dlg().OnEraseBkgnd(dc));
    struct Probe {
        int x, y;
        COLORREF color;
    };
    const COLORREF orange = RGB(0xFF, 0x80, 0x00), white = RGB(0xFF, 0xFF, 0xFF);
    // The probes sit one pixel either side of each picture edge, with right and bottom exclusive:
    // 59 is band and 60 picture, 219 picture and 220 band.
    for (const Probe& p : std::vector<Probe>{{0, 0, orange}, {59, 100, orange}, {60, 60, white}, {219, 179, white},
                                              {220, 100, orange}, {100, 180, orange}, {399, 299, orange}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(dc.GetPixel(p.x, p.y), p.color);
    }
}

// A page may place its video far off any screen (a percentage that converts
// to INT_MIN, or past INT_MAX): the frame opens, follows a resize, and its
// rectangles stay where their sums fit an int (the sanitizers check them).
TEST(VideoGeometry, FarOffRectanglesStayInReach)
{
    ASSERT_EQ(Videos().error, "");
    // 3 × 2^28 is 805306368, far enough from INT_MAX that the sum or difference of two such edges
    // still fits an int.
    constexpr LONG kReach = 1L << 28;
    struct Case {
        const char *name, *x, *y, *width, *height;
    };
    const std::vector<Case> cases = {
        {"left edge at INT_MIN", "-1e300", "0", "50", "40"},
        {"right and bottom past INT_MAX", "10", "20", "1e300", "1e300"},
        {"huge and inverted", "1e12", "-1e12", "-3e12", "2e12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VidPage page;
        page.Send("video.x", c.x);
        page.Send("video.y", c.y);
        page.Send("video.width", c.width);
        page.Send("video.height", c.height);
        page.Send("video.open", Videos().folder.Linux("clip.avi"));
        ASSERT_NE(page.Dlg().GetVideoFrame(), nullptr);
        // Drawing into a larger client area makes the frame place itself again from the same
        // extreme percentages.
        page.control.OnDraw(RECT{0, 0, 800, 600});
        const CVideoFrame& frame = *page.Dlg().GetVideoFrame();
        for (const RECT& r : {frame.GetWindowRect(), frame.GetVideoRect()})
            for (const LONG edge : {r.left, r.top, r.right, r.bottom}) {
                EXPECT_GE(edge, -3 * kReach) << VidRect(r);
                EXPECT_LE(edge, 3 * kReach) << VidRect(r);
            }
    }
}

TEST(VideoPlayback, OpenSeekAndEnd)
{
    ASSERT_EQ(Videos().error, "");
    // The expected durations come from the discoverer, so the test follows whatever length the
    // encoders produced.
    const long mpg = Videos().Duration("clip.mpg");
    const long avi = Videos().Duration("only.avi");
    ASSERT_GT(mpg, 0) << "gst-discoverer-1.0 gave no duration";
    ASSERT_GT(avi, 0);
    struct Case {
        const char* name;
        const char* file;  // in the folder, as the movie names it
        long duration;
        const char* found;
    };
    // Without an extension, .mpg is tried before .avi; a name with an extension is taken as given.
    const std::vector<Case> cases = {
        {"no extension: .mpg before .avi", "clip", mpg, "clip.mpg"},
        {"no extension, only .avi", "only", avi, "only.avi"},
        {"the whole name", "clip.avi", Videos().Duration("clip.avi"), "clip.avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VidPage page;
        page.Send("video.open", Videos().folder.Linux(c.file));
        ASSERT_NE(page.Dlg().GetVideoFrame(), nullptr);
        // GetFile keeps the name as the movie sent it, with no extension added.
        EXPECT_EQ(page.Dlg().GetVideoFrame()->GetFile().str(), Videos().folder.Linux(c.file));
        // The duration variable is expected 100 ms below the discoverer's duration.
        EXPECT_EQ(page.Var("_root.workArea.video.duration"), std::to_string(c.duration - 100));
        EXPECT_EQ(page.Var("_root.workArea.video.position"), "0");
        page.Send("video.setPosition", "1000");
        page.Send("video.GetPosition", "");
        EXPECT_EQ(page.Var("_root.workArea.video.position"), "1000");
        // Only "12.5s"'s leading number counts, and the position reads 12, not 12500.
        page.Send("video.setPosition", "12.5s");
        page.Send("video.GetPosition", "");
        EXPECT_EQ(page.Var("_root.workArea.video.position"), "12");
    }

    // Played to the end: the report writes the final position (the .avi,
    // whose duration is exact; the .mpg's is an estimate).
    VidPage page;
    page.Send("video.open", Videos().folder.Linux("only.avi"));
    page.Send("video.setPosition", "800");
    // Removing the variable first means the wait below ends only on a position written after play
    // starts.
    page.Movie().variables.erase("_root.workArea.video.position");
    page.Send("video.play", "");
    ASSERT_TRUE(page.DispatchUntil([&] { return page.Var("_root.workArea.video.position") != "<unset>"; }));
    const long final = std::atol(page.Var("_root.workArea.video.position").c_str());
    // The final position is expected within the last 100 ms of the clip, matching the 100 taken
    // off the reported duration.
    EXPECT_GE(final, avi - 100);
    EXPECT_LE(final, avi);
    // The picture stays: the video is still open and shown.
    ASSERT_NE(page.Dlg().GetVideoFrame(), nullptr);
    EXPECT_TRUE(page.Dlg().GetVideoFrame()->GetPlayer()->GetVideo()->IsShown());
}

// The bus's thread posts its notice of the end before it lets the message
// go: a user-interface thread that runs the notice at once (a busy bus
// thread) still sees the end. Each post from another thread here waits until
// the user-interface thread has run it, or half a second (the notice may
// wait for the bus's thread: pausing does).
TEST(VideoPlayback, EndSeenWhenTheNoticeRunsFirst)
{
    ASSERT_EQ(Videos().error, "");
    VidPage page;
    struct SlowPoster {
        CMessageQueue& queue;
        // Declared after page, so this destructor clears the handler, which captures page's site,
        // before the page is destroyed.
        ~SlowPoster() { queue.SetWakeHandler({}); }
    } slow{page.site.GetQueue()};
    CPageSite& site = page.site;
    site.GetQueue().SetWakeHandler([&site] {
        // The Post below wakes the queue again on this same thread; the flag makes that nested
        // call return at once instead of recursing.
        thread_local bool marking = false;
        if (site.IsUiThread() || marking) return;
        marking = true;
        // Shared, so the flag stays valid for the posted callable even after this wait has given
        // up at 500 ms.
        auto ran = std::make_shared<std::atomic<bool>>(false);
        site.Post([ran] { *ran = true; });
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (!*ran && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        marking = false;
    });
    page.Send("video.open", Videos().folder.Linux("only.avi"));
    ASSERT_NE(page.Dlg().GetVideoFrame(), nullptr);
    // Starting at 1800 ms of a 2 s clip brings the end after only a short run.
    page.Send("video.setPosition", "1800");
    page.Movie().variables.erase("_root.workArea.video.position");
    page.Send("video.play", "");
    ASSERT_TRUE(page.DispatchUntil([&] { return page.Var("_root.workArea.video.position") != "<unset>"; }));
    EXPECT_GE(std::atol(page.Var("_root.workArea.video.position").c_str()), 1800);
}

// A missing video: one attempt over the three names, at once; traced; no
// duration variable; no frame.
TEST(VideoStates, MissingVideoFailsAtOnce)
{
    CTraceLog trace;
    ASSERT_TRUE(trace.IsLoaded());
    trace.Clear();
    VidPage page;
    const std::string missing = Videos().folder.Linux("nothing");
    // The path converted to CString; the traces are expected to name it in that form.
    const CString system(missing.c_str());
    const auto start = std::chrono::steady_clock::now();
    page.Send("video.open", missing);
    // The missing file fails within a second, so there is no delay between attempts.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(page.Dlg().GetVideoFrame(), nullptr);
    EXPECT_EQ(page.Var("_root.workArea.video.duration"), "<unset>");
    const std::string traces = trace.Text();
    // Each search matches the text after a '|' up to its line feed, so the source name and line
    // number before it don't matter.
    EXPECT_NE(traces.find("|OpenVideo : " + system.str() + "\n"), std::string::npos) << traces;
    EXPECT_NE(traces.find("1|PrxOcxDlg|"), std::string::npos);
    EXPECT_NE(traces.find("|OpenVideo : file " + system.str() + " doesn't exist\n"), std::string::npos) << traces;
    EXPECT_NE(traces.find("|OpenVideo : TryCount=1\n"), std::string::npos) << traces;
    EXPECT_NE(traces.find("|Can't open video : " + system.str() + "\n"), std::string::npos) << traces;

    trace.Clear();
    page.Send("video.open", "");
    // The empty url is traced at level 2, unlike the level 1 traces of the missing file above.
    EXPECT_NE(trace.Text().find("2|PrxOcxDlg|"), std::string::npos);
    EXPECT_NE(trace.Text().find("|OpenVideo with an empty url\n"), std::string::npos) << trace.Text();
}

TEST(VideoStates, CommandsAndActivation)
{
    ASSERT_EQ(Videos().error, "");
    const std::string clip = Videos().folder.Linux("clip.avi");

    {
        SCOPED_TRACE("video commands without a video do nothing");
        VidPage page;
        // Calls made before this point are skipped, so SetsFrom reports only the sets the commands
        // below cause.
        const size_t first = page.Movie().calls.size();
        for (const char* command : {"video.play", "video.pause", "video.stop", "video.setPosition", "video.GetPosition",
                                    "video.close", "video.show", "video.hide", "video.fullScreen"})
            page.Send(command, "1");
        EXPECT_EQ(page.Movie().SetsFrom(first), "");
        EXPECT_EQ(page.Dlg().GetVideoFrame(), nullptr);
    }
    {
        SCOPED_TRACE("video.width before video.x uses the old left");
        VidPage page;
        page.Send("video.width", "30");  // right = 10 + 30
        page.Send("video.x", "50");
        // A width of 30 with the old x of 10 puts the right edge at 40 % = 160, and the new x of
        // 50 % puts the left at 200. The inverted rectangle is kept as it is, while y stays 60 and
        // 180.
        EXPECT_EQ(VidRect(page.Dlg().GetVideoRect()), "200,60,160,180");
    }
    {
        SCOPED_TRACE("opened while inactive: suspended at once; shown after reactivation");
        VidPage page;
        page.Dlg().OnAppDeactivate();
        page.Send("video.open", clip);
        CVideoFrame* frame = page.Dlg().GetVideoFrame();
        ASSERT_NE(frame, nullptr);
        // Opening while inactive makes the frame without a player and keeps the file name for
        // later.
        EXPECT_EQ(frame->GetPlayer(), nullptr);
        EXPECT_FALSE(frame->IsWindowVisible());
        EXPECT_EQ(frame->GetSuspendedFile().str(), clip);
        page.Send("video.show", "");  // ignored while inactive
        EXPECT_EQ(frame->GetPlayer(), nullptr);
        page.Dlg().OnAppActivate();
        page.Send("video.show", "");
        ASSERT_NE(frame->GetPlayer(), nullptr);
        EXPECT_TRUE(frame->IsWindowVisible());
        EXPECT_EQ(frame->GetSuspendedFile().str(), "");
    }
    {
        SCOPED_TRACE("paused, deactivated, reactivated, shown: paused at the same place");
        VidPage page;
        page.Send("video.open", clip);
        page.Send("video.setPosition", "640");
        page.Send("video.pause", "");
        page.Dlg().OnAppDeactivate();
        CVideoFrame* frame = page.Dlg().GetVideoFrame();
        EXPECT_EQ(frame->GetPlayer(), nullptr);
        // Deactivation drops the player but keeps the paused position; after reactivation, show
        // rebuilds the player paused at that point.
        EXPECT_EQ(frame->GetSuspendedPosition(), 640);
        page.Dlg().OnAppActivate();
        page.Send("video.show", "");
        ASSERT_NE(frame->GetPlayer(), nullptr);
        EXPECT_TRUE(frame->IsPaused());
        EXPECT_FALSE(frame->GetPlayer()->GetVideo()->IsRunning());
        EXPECT_EQ(frame->GetPosition(), 640);
    }
    {
        SCOPED_TRACE("stop closes and hides, remembering the place; play reopens it there and runs");
        VidPage page;
        page.Send("video.open", clip);
        page.Send("video.setPosition", "400");
        page.Send("video.stop", "");
        CVideoFrame* frame = page.Dlg().GetVideoFrame();
        EXPECT_EQ(frame->GetPlayer(), nullptr);
        EXPECT_FALSE(frame->IsWindowVisible());
        // Stop behaves like suspension: the player goes, the window hides and the position is
        // kept, so play can reopen there.
        EXPECT_EQ(frame->GetSuspendedPosition(), 400);
        page.Send("video.play", "");
        ASSERT_NE(frame->GetPlayer(), nullptr);
        EXPECT_TRUE(frame->GetPlayer()->GetVideo()->IsRunning());
        EXPECT_GE(frame->GetPosition(), 400);
    }
    {
        SCOPED_TRACE("full screen: deactivation changes nothing; a click leaves it");
        CTraceLog trace;
        VidPage page;
        page.Send("video.open", clip);
        page.Send("video.play", "");
        page.Send("video.fullScreen", "1");
        ASSERT_TRUE(page.DispatchUntil([&] { return page.Dlg().IsFullScreen(); }));
        trace.Clear();
        const size_t first = page.Movie().calls.size();
        // In full screen, deactivation is cancelled: the application stays active, the player
        // stays, no variable is set, and a level 0 trace says why.
        page.Dlg().OnAppDeactivate();
        EXPECT_TRUE(page.Dlg().IsAppActive());
        EXPECT_NE(page.Dlg().GetVideoFrame()->GetPlayer(), nullptr);
        EXPECT_EQ(page.Movie().SetsFrom(first), "");
        EXPECT_NE(trace.Text().find("0|PrxOcxDlg|"), std::string::npos);
        EXPECT_NE(trace.Text().find("|===> Canceled, was fullscreen\n"), std::string::npos) << trace.Text();
        // A button release on the video window leaves full screen through the queue, so the test
        // dispatches until the state changes.
        page.Dlg().GetVideoFrame()->GetPlayer()->GetVideo()->OnLButtonUp();
        ASSERT_TRUE(page.DispatchUntil([&] { return !page.Dlg().IsFullScreen(); }));
        page.Send("video.fullScreen", "1");
        ASSERT_TRUE(page.DispatchUntil([&] { return page.Dlg().IsFullScreen(); }));
        page.Send("video.fullScreen", "true");  // anything but "1" leaves
        ASSERT_TRUE(page.DispatchUntil([&] { return !page.Dlg().IsFullScreen(); }));
        page.Send("video.close", "");
        EXPECT_EQ(page.Dlg().GetVideoFrame(), nullptr);
    }
}

// A movie names files of the course folders only: a video elsewhere, or
// reached by a link or "..", is refused with the reason traced, and nothing
// plays.
TEST(VideoConfinement, OutsideTheCourseFoldersRefused)
{
    ASSERT_EQ(Videos().error, "");
    CTraceLog trace;
    ASSERT_TRUE(trace.IsLoaded());
    TestFolder outside;
    // cp prints nothing when it succeeds, so an empty result means the copy exists.
    ASSERT_EQ(VidRun("cp " + Videos().folder.Linux("only.avi") + " " + outside.Linux("far.avi")), "");
    const std::string link = Videos().folder.Linux("link.avi");
    // A link left by an earlier run would make symlink fail, so it is removed first.
    std::remove(link.c_str());
    ASSERT_EQ(::symlink(outside.Linux("far.avi").c_str(), link.c_str()), 0);
    struct Case {
        const char* name;
        std::string named;  // as the movie names it
        std::string refused;  // the file the trace names
    };
    const std::vector<Case> cases = {
        {"another folder", outside.Linux("far.avi"), outside.Linux("far.avi")},
        {"another folder, no extension", outside.Linux("far"), outside.Linux("far.avi")},
        {"a link out of the course folder", link, link},
        {"up and out", Videos().folder.Linux("../" + outside.Linux().substr(outside.Linux().rfind('/') + 1) + "/far.avi"),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.Clear();
        VidPage page;
        page.Send("video.open", c.named);
        EXPECT_EQ(page.Dlg().GetVideoFrame(), nullptr);
        EXPECT_EQ(page.Var("_root.workArea.video.duration"), "<unset>");
        const std::string refused = c.refused.empty() ? c.named : c.refused;
        // The refusal is traced at level 1 by DXVideo, and the no-extension case names the .avi
        // that was found.
        EXPECT_NE(trace.Text().find("1|DXVideo|"), std::string::npos) << trace.Text();
        EXPECT_NE(trace.Text().find("|Video " + refused + " refused: outside the course folders the page may read\n"),
                  std::string::npos)
            << trace.Text();
    }
    std::remove(link.c_str());
}

// A playlist in the course folder that names addresses on the network plays
// nothing and fetches nothing: a listener on loopback gets no connection.
TEST(VideoConfinement, PlaylistFetchesNothing)
{
    ASSERT_EQ(Videos().error, "");
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zero-initialised port asks the system for a free one, which getsockname then reads back
    // into address.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    struct Case {
        const char* name;
        const char* file;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"HLS media playlist", "leak.m3u8",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + base + "leak_A.ts\n#EXT-X-ENDLIST\n"},
        {"HLS master playlist, no extension", "master",
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\n" + base + "leak_L.m3u8\n"},
        {"DASH manifest", "leak.mpd",
         "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT2S\" minBufferTime=\"PT1S\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">"
         "<BaseURL>" + base + "</BaseURL><Period><AdaptationSet mimeType=\"video/mp4\"><Representation id=\"1\" "
         "bandwidth=\"100000\" width=\"320\" height=\"240\"><BaseURL>leak_E.mp4</BaseURL></Representation>"
         "</AdaptationSet></Period></MPD>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Videos().folder.Put(c.file, c.text);
        VidPage page;
        page.Send("video.open", Videos().folder.Linux(c.file));
        page.Send("video.play", "");
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        (void)page.DispatchUntil([&] { return std::chrono::steady_clock::now() > end; });
        EXPECT_EQ(page.Dlg().GetVideoFrame(), nullptr);
        pollfd waiting{listener, POLLIN, 0};
        // A zero timeout only inspects the backlog: a connection the player had opened would sit
        // there unaccepted and make poll return 1.
        EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "a request reached " << base;
    }
    ::close(listener);
}
