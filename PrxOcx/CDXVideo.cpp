/*
 * Plays one file at a time through a GStreamer playbin, after the page site has mapped and
 * confined its path. GStreamer starts once per process, with every network-capable factory taken
 * out of its registry. A bus sync handler on GStreamer's thread records end of stream and the
 * first error in a shared Bus, then posts a task through the site. On the user-interface thread
 * that task reaches OnGraphNotify, which reports completion and pauses. OpenFile and FitToRect
 * recompute three rectangles with ScalePicture, and each change reaches the site through Changed.
 */
#include "CDXVideo.h"

#include <gst/gst.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "CPageSite.h"
#include "CVideoOwner.h"
#include "PathMap.h"
#include "PrxTrace.h"

namespace {

constexpr char kSource[] = "DXVideo";

// What could fetch from the network or read a file a playlist names: sources
// of any address but a file, and the demuxers of adaptive and network
// streams (HLS, DASH, Smooth Streaming, SDP), which make such sources
// themselves. Taken out of this process's registry, so that neither
// playbin's plugging nor an element can make one: a playlist plays nothing.
void KeepOffTheNetwork()
{
    // The feature list holds its own references, which are released together at the end.
    GstRegistry* registry = gst_registry_get();
    GList* features = gst_registry_get_feature_list(registry, GST_TYPE_ELEMENT_FACTORY);
    for (GList* at = features; at; at = at->next) {
        GstElementFactory* factory = GST_ELEMENT_FACTORY(at->data);
        bool network = false;
        // A factory counts as network when it handles URIs with any protocol other than "file"
        // (case-insensitive), so one that takes both file and http is removed. The protocol list
        // may be null.
        if (gst_element_factory_get_uri_type(factory) != GST_URI_UNKNOWN) {
            const gchar* const* protocols = gst_element_factory_get_uri_protocols(factory);
            for (const gchar* const* p = protocols; p && *p; ++p)
                if (g_ascii_strcasecmp(*p, "file") != 0) network = true;
        }
        const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
        if (klass && (std::strstr(klass, "Adaptive") || std::strstr(klass, "Network"))) network = true;
        if (!network) continue;
        // The rank is lowered first and the factory is then removed, so playbin's automatic
        // plugging cannot choose it.
        gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), GST_RANK_NONE);
        gst_registry_remove_feature(registry, GST_PLUGIN_FEATURE(factory));
    }
    gst_plugin_feature_list_free(features);
}

// GStreamer once per process; false when it cannot start.
bool StartGStreamer(CString& error)
{
    static std::once_flag once;
    static bool started = false;
    static std::string why;
    // call_once runs the start and the registry pruning exactly once, even across threads. Later
    // calls only read the stored outcome, so every caller after a failure gets the same reason.
    std::call_once(once, [] {
        GError* err = nullptr;
        started = gst_init_check(nullptr, nullptr, &err);
        if (!started) why = err ? err->message : "GStreamer cannot start";
        // Pruning needs a working registry, so it runs only after a successful start.
        if (started) KeepOffTheNetwork();
        if (err) g_error_free(err);
    });
    if (!started) error = why.c_str();
    return started;
}

int RoundHalfUp(double value)
{
    const double v = value + 0.5;
    // Adds 0.5 and truncates, so 2.5 becomes 3 and 2.4 becomes 2. Values outside int saturate, so
    // 3e9 gives INT_MAX. NaN fails both comparisons and gives INT_MIN.
    if (!(v > static_cast<double>(INT_MIN) - 1.0 && v < static_cast<double>(INT_MAX) + 1.0)) return v > 0 ? INT_MAX : INT_MIN;
    return static_cast<int>(v);
}

LONG NanosToMs(gint64 ns)
{
    // Integer division truncates, so 1,999,999 ns becomes 1 ms. Negative times become 0 and times
    // too large for int become INT_MAX.
    return static_cast<LONG>(std::clamp<gint64>(ns / GST_MSECOND, 0, INT_MAX));
}

GstElement* MakeSink(const char* factory)
{
    GstElement* sink = gst_element_factory_make(factory, nullptr);
    // "sync" is set only where the sink has that property, so the sink renders against the
    // pipeline clock. It returns null when the factory is missing.
    if (sink && g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "sync")) g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

}  // namespace

// What the bus's thread may reach: the window, cleared when its graph goes,
// and what the bus said. The bus's thread notes a message here before it
// posts the notice, so the notice always finds it.
struct CDXVideo::Bus {
    // m_bus holds the strong reference, and the bus handler and posted tasks hold weak ones.
    // ReleaseGraph clears video before dropping m_bus, so a task that still finds the Bus alive
    // (the handler may briefly hold it) does nothing.
    Bus(CDXVideo* v, CPageSite* s) : video(v), site(s) {}
    CDXVideo* video;  // user-interface thread only
    CPageSite* const site;
    std::mutex lock;
    bool eos = false;   // guarded by lock
    std::string error;  // guarded by lock: the first error
};

CDXVideo::CDXVideo(CPageSite* site) : m_site(site) {}

// Releasing first stops the pipeline and detaches the bus before the site hears that the window is
// gone. The site hears this only when Create ran.
CDXVideo::~CDXVideo()
{
    ReleaseGraph();
    if (m_site && m_hasWindow) m_site->OnVideoDestroyed(*this);
}

// Only state is recorded here. The rectangle becomes m_window and the window counts as visible. A
// second call returns FALSE and changes nothing.
BOOL CDXVideo::Create(CVideoOwner* owner, const RECT& rect)
{
    if (m_hasWindow) return FALSE;
    m_owner = owner;
    m_window = rect;
    m_visible = true;
    m_hasWindow = true;
    return TRUE;
}

RECT CDXVideo::ScalePicture(const RECT& given, SIZE native, bool enlarge)
{
    const double width = static_cast<double>(given.right) - given.left;
    const double height = static_cast<double>(given.bottom) - given.top;
    double sx = 1.0, sy = 1.0;
    // Each axis picks its own factor: it fits the given extent when enlarging is allowed or when
    // it is too small, and otherwise stays at 1. The smaller factor then keeps the aspect. With
    // 400x400 given and 800x600 native, sx is 0.5 and sy is 0.667, so s is 0.5, giving 400x300 at
    // {0,50,400,350}. With 640x480 given, 320x240 native and no enlarging, s is 1, giving
    // {160,120,480,360}.
    if (native.cx != 0 && (enlarge || width < native.cx)) sx = width / native.cx;
    if (native.cy != 0 && (enlarge || height < native.cy)) sy = height / native.cy;
    const double s = std::min(sx, sy);
    // A native extent of 0 leaves that axis's factor at 1 and takes the whole given extent.
    const int w = native.cx != 0 ? RoundHalfUp(native.cx * s) : static_cast<int>(width);
    const int h = native.cy != 0 ? RoundHalfUp(native.cy * s) : static_cast<int>(height);
    const int left = RoundHalfUp(given.left + (width - w) * 0.5);
    const int top = RoundHalfUp(given.top + (height - h) * 0.5);
    auto end = [](int start, int extent) {
        // The sum is formed in 64 bits and clamped, so a far-off start cannot overflow the right
        // or bottom edge.
        return static_cast<LONG>(std::clamp<long long>(static_cast<long long>(start) + extent, INT_MIN, INT_MAX));
    };
    return RECT{left, top, end(left, w), end(top, h)};
}

RECT CDXVideo::GetPageRect() const
{
    // Frame origin plus this window's offset plus the video's offset. A frame at (10,20), a window
    // at (5,5) and video {0,0,320,240} give {15,25,335,265}. Without an owner the frame origin is
    // (0,0).
    const RECT frame = m_owner ? m_owner->GetWindowRect() : RECT{0, 0, 0, 0};
    const LONG x = frame.left + m_window.left, y = frame.top + m_window.top;
    return RECT{x + m_videoWindow.left, y + m_videoWindow.top, x + m_videoWindow.right, y + m_videoWindow.bottom};
}

bool CDXVideo::IsShown() const
{
    // It takes Create, the visible flag and a pipeline. When there is an owner, the owner must be
    // visible too.
    return m_hasWindow && m_visible && m_pipeline && (!m_owner || m_owner->IsWindowVisible());
}

void CDXVideo::Changed()
{
    // Nothing is reported before Create or without a site.
    if (m_site && m_hasWindow) m_site->OnVideoChanged(*this);
}

bool CDXVideo::WaitForState(int timeoutMs)
{
    GstState state, pending;
    // True only for SUCCESS. A change still pending when the timeout ends (ASYNC) and NO_PREROLL
    // both give false.
    return gst_element_get_state(m_pipeline, &state, &pending, static_cast<GstClockTime>(timeoutMs) * GST_MSECOND) ==
           GST_STATE_CHANGE_SUCCESS;
}

bool CDXVideo::OpenFile(const CString& file, bool enlarge)
{
    // The old graph and error go first, so a failure leaves no graph behind.
    ReleaseGraph();
    m_error.Empty();
    bool refused = false;
    const std::string named = MapPath(file, &refused);
    // An empty mapped path or one that is not a regular file fails with "no such file".
    if (named.empty() || !g_file_test(named.c_str(), G_FILE_TEST_IS_REGULAR)) {
        m_error = "no such file";
        return false;
    }
    // Only a file of the course folders the page reads.
    std::string why = "no page to read course files for";
    // Without a site the path stays empty and the preset reason is kept. Otherwise ConfineFile may
    // replace it.
    const std::string path = m_site ? m_site->ConfineFile(named, &why) : std::string();
    if (path.empty()) {
        m_error = why.c_str();
        PrxTrace(1, kSource, __LINE__, "Video %s refused: %s", file.c_str(), why.c_str());
        return false;
    }
    if (!StartGStreamer(m_error)) return false;
    m_file = file;
    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline) {
        m_error = "no playbin (gstreamer1.0-plugins-base)";
        return false;
    }
    // playbin comes back floating. Sinking it gives m_pipeline one owned reference, which
    // ReleaseGraph drops.
    gst_object_ref_sink(pipeline);
    m_pipeline = pipeline;
    GError* err = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &err);
    if (!uri) {
        // The reason comes from GLib when it gives one. Because m_pipeline is already set,
        // ReleaseGraph frees the playbin.
        m_error = err ? err->message : "bad file name";
        if (err) g_error_free(err);
        ReleaseGraph();
        return false;
    }
    GstElement* videoSink = m_site ? m_site->CreateVideoSink(*this) : nullptr;
    // Without a sink from the site, video and audio both go to fakesink, so the file still
    // prerolls but shows and sounds nothing. A sink that cannot be made leaves its property unset.
    const bool shown = videoSink != nullptr;
    if (!videoSink) videoSink = MakeSink("fakesink");
    GstElement* audioSink = MakeSink(shown ? "autoaudiosink" : "fakesink");
    g_object_set(pipeline, "uri", uri, nullptr);
    if (videoSink) g_object_set(pipeline, "video-sink", videoSink, nullptr);
    if (audioSink) g_object_set(pipeline, "audio-sink", audioSink, nullptr);
    g_free(uri);

    // Each graph gets a fresh Bus. The handler's heap weak_ptr is deleted by the destroy callback
    // when the handler or the bus goes away.
    m_bus = std::make_shared<Bus>(this, m_site);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Everything is taken here, on the bus's thread: the message never waits
    // on the bus for the user-interface thread to pop it.
    gst_bus_set_sync_handler(
        bus,
        +[](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            const GstMessageType type = GST_MESSAGE_TYPE(message);
            // Every other type is dropped so nothing accumulates on the bus.
            if (type != GST_MESSAGE_EOS && type != GST_MESSAGE_ERROR) return GST_BUS_DROP;
            const std::weak_ptr<Bus> weak = *static_cast<std::weak_ptr<Bus>*>(data);
            const std::shared_ptr<Bus> b = weak.lock();
            // The graph was released, so the message has no one to reach.
            if (!b) return GST_BUS_DROP;
            if (type == GST_MESSAGE_ERROR) {
                GError* e = nullptr;
                gst_message_parse_error(message, &e, nullptr);
                std::lock_guard<std::mutex> guard(b->lock);
                // Only the first error is kept, with a default text when GLib gives none.
                if (b->error.empty()) b->error = e && e->message ? e->message : "cannot be played";
                if (e) g_error_free(e);
                // An error posts nothing. OpenFile reads it when the pause fails or times out.
                return GST_BUS_DROP;
            }
            {
                std::lock_guard<std::mutex> guard(b->lock);
                b->eos = true;
            }
            if (b->site)
                b->site->Post([weak] {
                    if (std::shared_ptr<Bus> alive = weak.lock())
                        if (alive->video) alive->video->OnGraphNotify();
                });
            return GST_BUS_DROP;
        },
        new std::weak_ptr<Bus>(m_bus), +[](gpointer data) { delete static_cast<std::weak_ptr<Bus>*>(data); });
    gst_object_unref(bus);

    // Opening prerolls to PAUSED and waits up to OPEN_TIMEOUT_MS (10 s). A failure or timeout
    // takes the bus's recorded error under its lock, since the bus thread may still be writing it.
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE || !WaitForState(OPEN_TIMEOUT_MS)) {
        {
            std::lock_guard<std::mutex> guard(m_bus->lock);
            m_error = m_bus->error.empty() ? "cannot be played" : m_bus->error.c_str();
        }
        ReleaseGraph();
        return false;
    }

    // The picture's size as shown: the caps' size, the width by the pixel aspect.
    m_native = SIZE{0, 0};
    GstPad* pad = nullptr;
    // Asks for video stream 0. With no video stream the pad is null and the size stays 0 x 0.
    g_signal_emit_by_name(pipeline, "get-video-pad", 0, &pad);
    if (pad) {
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            const GstStructure* s = gst_caps_get_structure(caps, 0);
            int w = 0, h = 0, parN = 1, parD = 1;
            if (s && gst_structure_get_int(s, "width", &w) && gst_structure_get_int(s, "height", &h)) {
                // A missing or non-positive pixel aspect counts as 1/1.
                if (!gst_structure_get_fraction(s, "pixel-aspect-ratio", &parN, &parD) || parN <= 0 || parD <= 0)
                    parN = parD = 1;
                // The width is scaled by the pixel aspect in 64 bits. For example, 720x576 at
                // 16/15 becomes 768x576.
                m_native = SIZE{static_cast<LONG>(std::clamp<long long>(static_cast<long long>(w) * parN / parD, 0, INT_MAX)),
                                static_cast<LONG>(std::max(h, 0))};
            }
            gst_caps_unref(caps);
        }
        gst_object_unref(pad);
    }

    // The picture is centred inside the rectangle given to Create. That rectangle becomes the
    // window, and the video fills the window from its origin. With {0,0,640,480} and a 320x240
    // source, m_window becomes {160,120,480,360} and m_videoWindow {0,0,320,240}.
    const RECT picture = ScalePicture(m_window, m_native, enlarge);
    m_window = picture;
    m_videoWindow = RECT{0, 0, picture.right - picture.left, picture.bottom - picture.top};
    m_picture = picture;
    m_visible = true;
    Changed();
    return true;
}

void CDXVideo::FitToRect(const RECT& rect, bool enlarge)
{
    m_visible = false;
    const bool wasRunning = m_running;
    Pause();
    // The corners are normalised, so {100,50,0,0} is treated as {0,0,100,50}.
    const RECT given{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                     std::max(rect.top, rect.bottom)};
    const RECT picture = ScalePicture(given, m_native, enlarge);
    m_videoWindow = picture;
    // The window now covers the owner's whole frame from its origin. Without an owner it keeps the
    // size of the old m_window.
    const RECT frame = m_owner ? m_owner->GetWindowRect() : m_window;
    m_window = RECT{0, 0, frame.right - frame.left, frame.bottom - frame.top};
    m_visible = true;
    m_picture = picture;
    // The pipeline resumes only when it was running before the fit.
    if (wasRunning) Run();
    Changed();
}

void CDXVideo::ReleaseGraph()
{
    m_visible = false;
    m_running = false;
    // Clearing the pointer first means a notice already posted finds no window, even if the bus
    // thread still holds the Bus.
    if (m_bus) m_bus->video = nullptr;
    m_bus.reset();
    if (m_pipeline) {
        // GStreamer requires the NULL state before the last reference goes.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        // The site is told only when a graph actually went away.
        Changed();
    }
}

bool CDXVideo::Run()
{
    if (!m_pipeline) return false;
    m_visible = true;
    m_running = true;
    Changed();
    // Flags are set and reported before the change. A change still in progress (ASYNC) counts as
    // success, and only FAILURE gives false.
    return gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void CDXVideo::Pause()
{
    // Not run since it was last paused (or opened paused): nothing to change.
    if (!m_pipeline || !m_running) return;
    m_running = false;
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
}

void CDXVideo::SetPosition(LONG ms)
{
    if (!m_pipeline) return;
    m_visible = false;
    const bool wasRunning = m_running;
    Pause();
    // The pause must settle before seeking. The second wait runs only when the seek was accepted.
    WaitForState(OPEN_TIMEOUT_MS);
    // Negative positions seek to the start. 1500 ms becomes 1,500,000,000 ns.
    const gint64 target = static_cast<gint64>(std::max<LONG>(ms, 0)) * GST_MSECOND;
    if (gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME,
                                static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), target))
        WaitForState(OPEN_TIMEOUT_MS);
    if (wasRunning) Run();
    Changed();
}

LONG CDXVideo::GetPosition() const
{
    gint64 ns = 0;
    // It answers 0 without a graph or when the query fails.
    if (!m_pipeline || !gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &ns)) return 0;
    return NanosToMs(ns);
}

LONG CDXVideo::GetDuration() const
{
    gint64 ns = 0;
    // An unknown duration also answers 0.
    if (!m_pipeline || !gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &ns)) return 0;
    return NanosToMs(ns);
}

void CDXVideo::SetFullScreen(bool fullScreen)
{
    m_visible = false;
    const bool wasRunning = m_running;
    Pause();
    m_bFullScreen = fullScreen ? 1 : 0;
    // Only the flag and the report change here. The target gets (0,1) on entering and (0,2) on
    // leaving.
    if (m_notify) m_notify(0, fullScreen ? 1 : 2);
    m_visible = true;
    Changed();
    if (wasRunning) Run();
}

void CDXVideo::ShowWindow(bool show)
{
    m_visible = show;
    Changed();
}

void CDXVideo::Refresh()
{
    Changed();
}

void CDXVideo::SetNotifyWindow(NotifyTarget target, UINT message)
{
    // The target is a function of wParam and lParam only. The message number is stored beside it.
    m_notify = std::move(target);
    m_notifyMessage = message;
}

void CDXVideo::OnGraphNotify()
{
    if (!m_pipeline || !m_bus) return;
    // Reading and clearing the flag under the lock turns one end of stream into one report, even
    // when several notices arrive.
    bool complete;
    {
        std::lock_guard<std::mutex> guard(m_bus->lock);
        complete = m_bus->eos;
        m_bus->eos = false;
    }
    if (!complete) return;
    // The report (1,0) goes out before the pause.
    if (m_notify) m_notify(1, 0);
    // Stopped on the last picture.
    Pause();
}

void CDXVideo::OnLButtonUp()
{
    // Only full screen reacts. Leaving it also sends the (0,2) report.
    if (m_bFullScreen) SetFullScreen(false);
}

void CDXVideo::OnKeyUp()
{
    if (m_bFullScreen) SetFullScreen(false);
}
