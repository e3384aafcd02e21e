// The page's video and printing, headless (fakesinks), through the control:
// - "video.open" of a file to its duration variable, beside a bare GStreamer
//   playbin prerolled on the same file and asked its duration; goal 1.2x;
// - an accurate seek ("video.setPosition" then "video.GetPosition"), beside
//   the same seek on the bare playbin; goal 1.2x;
// - "print" of an 800 x 600 page to a PDF file, beside Cairo drawing that
//   page into a new image and writing it to a PDF file; goal 1.2x.
// Ours and the reference in turns over several rounds (the side that goes
// first alternating, the first rounds dropped), on the same elements
// (playbin with fakesinks that sync, as ours has without a display) and the
// same targets; each side's median and fastest round, the ratio of the
// medians, of the fastest rounds and the median of the rounds' ratios, and
// (cpu_ratio) of the median process CPU times, which a loaded machine's
// waits for a core do not change.
// PRXOCX_BENCH_ROUNDS sets the number of rounds (for a profiler).
#include <cairo-pdf.h>
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CCairoDC.h"
#include "CNotifier.h"
#include "Dib.h"
#include "CPRXOCXCtrl.h"
#include "CPageSite.h"
#include "IFlashMovie.h"

namespace {

constexpr int kMediaRounds = 40;
// Rounds run first and dropped: the caches, GStreamer's registry and the
// allocator's thresholds (set by the first large blocks freed) settle.
constexpr int kWarmRounds = 3;
// Seeks in one timed round: one accurate seek takes under a millisecond, too
// short a time to be read alone on a loaded machine.
constexpr int kSeeksPerRound = 10;

int RoundCount()
{
    const char* text = std::getenv("PRXOCX_BENCH_ROUNDS");
    const int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : kMediaRounds;
}
using MediaClock = std::chrono::steady_clock;

// Seconds of one piece of work: on the wall clock, and of the process's CPU
// (all its threads), which a loaded machine's waits do not lengthen.
struct Took {
    double wall = 0, cpu = 0;
    Took& operator+=(const Took& other)
    {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

struct Stopwatch {
    MediaClock::time_point wall = MediaClock::now();
    std::clock_t cpu = std::clock();
    Took Stop() const
    {
        return Took{std::chrono::duration<double>(MediaClock::now() - wall).count(),
                    static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
    }
};

// The rounds of both sides, in wall-clock and in CPU seconds.
struct MediaRounds {
    BenchRounds wall, cpu;
    void Add(const Took& ours, const Took& ref)
    {
        wall.ours.push_back(ours.wall);
        wall.ref.push_back(ref.wall);
        cpu.ours.push_back(ours.cpu);
        cpu.ref.push_back(ref.cpu);
    }
};

// A private folder with the test video (GStreamer's tools) and the PDFs.
struct MediaFolder {
    std::string path;
    std::string video;
    MediaFolder()
    {
        path = (std::filesystem::temp_directory_path() / ("velmora-prxocx-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(path);
        video = path + "/clip.avi";
        const std::string command =
            "gst-launch-1.0 -q videotestsrc num-buffers=50 ! video/x-raw,width=320,height=240,framerate=25/1 ! jpegenc "
            "! avimux ! filesink location=" + video + " >/dev/null 2>&1";
        BENCH_EXPECT(std::system(command.c_str()) == 0, "gst-launch-1.0 could not make the test video");
    }
    ~MediaFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const MediaFolder& Folder()
{
    static MediaFolder folder;
    return folder;
}

// The movie: keeps the variables the page sets; the bench sends commands
// through the page's handler as the movie would.
class BenchMovie : public IFlashMovie {
public:
    std::map<std::string, std::string> variables;
    FSCommandHandler handler;
    void PutMovie(const CString&) override {}
    void Play() override {}
    void PutScaleMode(LONG) override {}
    LONG FlashVersion() override { return 0x200000; }
    void PutMenu(bool) override {}
    bool SetVariable(const CString& name, const CString& value) override
    {
        variables[name.str()] = value.str();
        return true;
    }
    CString GetVariable(const CString& name) override { return CString(variables[name.str()]); }
    void MoveWindow(const RECT&) override {}
    void SendToBottom() override {}
    void SetFSCommandHandler(FSCommandHandler h) override { handler = std::move(h); }
};

class BenchSite : public CPageSite {
public:
    BenchMovie* movie = nullptr;
    CCairoDC* capture = nullptr;  // what "print" captures, not owned
    std::unique_ptr<IFlashMovie> CreateMovie() override
    {
        auto m = std::make_unique<BenchMovie>();
        movie = m.get();
        return m;
    }
    bool CreateSpeechObject(CDuze1602Driver&) override { return false; }
    // The page may open the benchmark's own media, as a course page opens
    // the files of its course folders.
    std::string ConfineFile(const std::string& path, std::string* reason) override
    {
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::weakly_canonical(path, ec);
        if (!ec && file.parent_path() == std::filesystem::weakly_canonical(Folder().path, ec) && !ec &&
            std::filesystem::is_regular_file(file, ec))
            return file.string();
        if (reason) *reason = "not a file of the benchmark's media folder";
        return {};
    }
    // As the GTK site draws its widgets: Cairo painting into a new image.
    std::unique_ptr<CDC> CapturePage(int width, int height) override
    {
        auto image = std::make_unique<CCairoDC>(width, height);
        cairo_surface_t* surface = image->GetSurface();
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_surface(cr, capture->GetSurface(), 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_mark_dirty(surface);
        return image;
    }
};

struct BenchPage {
    BenchSite site;
    CPRXOCXCtrl control;
    BenchPage()
    {
        control.Init(u"page.swf", false);
        control.CreateControlWindow(site, RECT{0, 0, 800, 600});
    }
    void Send(const char* command, const std::string& args) { site.movie->handler(command, args.c_str()); }
};

// The bare reference: a playbin with fakesinks, prerolled.
struct BarePlaybin {
    GstElement* pipeline = nullptr;
    explicit BarePlaybin(const std::string& file)
    {
        pipeline = gst_element_factory_make("playbin", nullptr);
        gchar* uri = gst_filename_to_uri(file.c_str(), nullptr);
        GstElement* video = gst_element_factory_make("fakesink", nullptr);
        GstElement* audio = gst_element_factory_make("fakesink", nullptr);
        g_object_set(video, "sync", TRUE, nullptr);
        g_object_set(audio, "sync", TRUE, nullptr);
        g_object_set(pipeline, "uri", uri, "video-sink", video, "audio-sink", audio, nullptr);
        g_free(uri);
        gst_element_set_state(pipeline, GST_STATE_PAUSED);
        gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND);
    }
    ~BarePlaybin()
    {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    long Duration()
    {
        gint64 ns = 0;
        return gst_element_query_duration(pipeline, GST_FORMAT_TIME, &ns) ? static_cast<long>(ns / GST_MSECOND) : -1;
    }
    long Seek(long ms)
    {
        gst_element_seek_simple(pipeline, GST_FORMAT_TIME, static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                ms * GST_MSECOND);
        gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND);
        gint64 ns = 0;
        return gst_element_query_position(pipeline, GST_FORMAT_TIME, &ns) ? static_cast<long>(ns / GST_MSECOND) : -1;
    }
};

template <class Ours, class Ref>
MediaRounds Alternate(Ours ours, Ref ref)
{
    MediaRounds r;
    const int rounds = RoundCount();
    for (int round = -kWarmRounds; round < rounds; ++round) {
        Took o, f;
        if (round % 2 == 0) {
            o = ours();
            f = ref();
        } else {
            f = ref();
            o = ours();
        }
        if (round < 0) continue;
        r.Add(o, f);
    }
    return r;
}

MediaRounds MeasureOpen()
{
    gst_init(nullptr, nullptr);
    const std::string file = Folder().video;
    long expected = -1;
    {
        BarePlaybin bare(file);
        expected = bare.Duration();
    }
    return Alternate(
        [&] {
            BenchPage page;
            const Stopwatch watch;
            page.Send("video.open", file);
            const Took t = watch.Stop();
            BENCH_EXPECT(page.site.movie->variables["_root.workArea.video.duration"] == std::to_string(expected - 100),
                         "video.open: the duration differs from playbin's");
            return t;
        },
        [&] {
            const Stopwatch watch;
            BarePlaybin bare(file);
            const long duration = bare.Duration();
            const Took t = watch.Stop();
            BENCH_EXPECT(duration == expected, "video.open: playbin's duration changed");
            return t;
        });
}

MediaRounds MeasureSeek()
{
    gst_init(nullptr, nullptr);
    const std::string file = Folder().video;
    // Both sides seek to the same places in each round: 200 .. 1730 ms, on
    // frames and between them. The sides take turns seek by seek (the first
    // alternating), so that a slow moment of the machine falls on both; a
    // round's time is the sum of its ten seeks on each side. Each round has
    // a new video on each side: a pipeline's threads keep the cores they
    // were first given, which makes all its seeks slower or faster.
    auto target = [](int i) { return 200 + 170 * i; };
    MediaRounds r;
    const int rounds = RoundCount();
    for (int round = -kWarmRounds; round < rounds; ++round) {
        // Made in turns first, as where a pipeline's threads go may depend
        // on what was made before it.
        std::optional<BarePlaybin> bareFirst;
        if (round % 2 != 0) bareFirst.emplace(file);
        BenchPage page;
        page.Send("video.open", file);
        std::optional<BarePlaybin> bareSecond;
        if (!bareFirst) bareSecond.emplace(file);
        BarePlaybin& bare = bareFirst ? *bareFirst : *bareSecond;
        Took ours, ref;
        for (int i = 0; i < kSeeksPerRound; ++i) {
            const std::string text = std::to_string(target(i));
            auto seekOurs = [&] {
                const Stopwatch watch;
                page.Send("video.setPosition", text);
                page.Send("video.GetPosition", "");
                ours += watch.Stop();
                BENCH_EXPECT(page.site.movie->variables["_root.workArea.video.position"] == text, "seek: position differs");
            };
            auto seekRef = [&] {
                const Stopwatch watch;
                const long position = bare.Seek(target(i));
                ref += watch.Stop();
                BENCH_EXPECT(position == target(i), "seek: playbin's position differs");
            };
            if ((round + i) % 2 == 0) {
                seekOurs();
                seekRef();
            } else {
                seekRef();
                seekOurs();
            }
        }
        if (round < 0) continue;
        r.Add(ours, ref);
    }
    return r;
}

class PdfNotifier : public CNotifier {
public:
    std::string pdf;
    bool PrintSetup(CPrintSetupRequest& request) override
    {
        request.pdfPath = pdf;
        request.printableWidth = 4800;
        request.printableHeight = 6600;
        request.resolution = 600;
        return true;
    }
};

MediaRounds MeasurePrint()
{
    CCairoDC capture(800, 600);
    for (int y = 0; y < 600; y += 10)
        for (int x = 0; x < 800; x += 10) {
            const RECT r{x, y, x + 10, y + 10};
            capture.FillRect(&r, RGB(x % 256, y % 256, (x + y) % 256));
        }
    PdfNotifier notifier;
    notifier.pdf = Folder().path + "/ours.pdf";
    SetNotifier(&notifier);
    BenchPage page;
    page.site.capture = &capture;
    const std::string refPdf = Folder().path + "/ref.pdf";
    MediaRounds r = Alternate(
        [&] {
            std::filesystem::remove(notifier.pdf);
            const Stopwatch watch;
            page.Send("print", "Bench page");
            const Took t = watch.Stop();
            BENCH_EXPECT(std::filesystem::exists(notifier.pdf), "print: no PDF written");
            return t;
        },
        [&] {
            std::filesystem::remove(refPdf);
            const Stopwatch watch;
            // Cairo alone, as a user would print the page with it: the page
            // drawn into a new image (ours draws it into a new context too),
            // that image on a PDF page of the same size, scaled 6x. Never an
            // image Cairo has already written (it keeps what it wrote of one).
            cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
            cairo_t* pc = cairo_create(page);
            cairo_set_source_surface(pc, capture.GetSurface(), 0, 0);
            cairo_set_operator(pc, CAIRO_OPERATOR_SOURCE);
            cairo_paint(pc);
            cairo_destroy(pc);
            cairo_surface_t* surface = cairo_pdf_surface_create(refPdf.c_str(), 576, 792);
            cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Bench page");
            cairo_t* cr = cairo_create(surface);
            cairo_scale(cr, 576.0 / 800, 432.0 / 600);
            cairo_set_source_surface(cr, page, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_show_page(cr);
            cairo_destroy(cr);
            cairo_surface_finish(surface);
            cairo_surface_destroy(surface);
            cairo_surface_destroy(page);
            const Took t = watch.Stop();
            BENCH_EXPECT(std::filesystem::exists(refPdf), "print: Cairo wrote no PDF");
            return t;
        });
    SetNotifier(nullptr);
    return r;
}

// ReportRounds' figures (wall clock), the ratio of the fastest rounds, the
// median of the rounds' ratios, and the ratio of the median CPU times.
void Report(benchmark::State& state, const MediaRounds& m, bool ours)
{
    const BenchRounds& r = m.wall;
    ReportRounds(state, r, ours, 1.2);
    if (!ours) return;
    std::vector<double> ratios;
    for (size_t i = 0; i < r.ours.size(); ++i) ratios.push_back(r.ours[i] / r.ref[i]);
    state.counters["ratio_med"] = BenchMedian(ratios);
    state.counters["ratio_min"] = *std::min_element(r.ours.begin(), r.ours.end()) / *std::min_element(r.ref.begin(), r.ref.end());
    const double cpuRef = BenchMedian(m.cpu.ref);
    if (cpuRef > 0) state.counters["cpu_ratio"] = BenchMedian(m.cpu.ours) / cpuRef;
}

// The rounds of one measurement, made once and reported on both sides (ours
// and the reference from the same run).
const MediaRounds& Measured(MediaRounds (*measure)())
{
    static std::map<MediaRounds (*)(), MediaRounds> done;
    auto it = done.find(measure);
    if (it == done.end()) it = done.emplace(measure, measure()).first;
    return it->second;
}

template <bool Ours>
void VideoOpenBench(benchmark::State& state)
{
    Report(state, Measured(MeasureOpen), Ours);
}

template <bool Ours>
void VideoSeekBench(benchmark::State& state)
{
    Report(state, Measured(MeasureSeek), Ours);
}

template <bool Ours>
void PrintBench(benchmark::State& state)
{
    Report(state, Measured(MeasurePrint), Ours);
}

}  // namespace

BENCHMARK(VideoOpenBench<true>)->Name("ours/video_open_to_duration")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(VideoOpenBench<false>)->Name("ref/video_open_to_duration")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(VideoSeekBench<true>)->Name("ours/video_accurate_seek")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(VideoSeekBench<false>)->Name("ref/video_accurate_seek")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintBench<true>)->Name("ours/print_800x600_to_pdf")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintBench<false>)->Name("ref/print_800x600_to_pdf")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
