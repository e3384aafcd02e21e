/*
 * Hosts the page's widgets in one GtkOverlay: the movie's view is its main child, and each text
 * box (a drawing area) and each video (an event box holding a gtksink widget) is laid over it.
 * Text boxes paint into a DIB section that cairo then copies, and get keys and clicks through GTK
 * signals. Videos are placed by the overlay's get-child-position handler from rectangles stored in
 * m_videos, and can move into a full-screen top-level window and back. Work posted to the queue
 * from any thread reaches the main loop through idle callbacks holding a shared pointer that the
 * destructor clears.
 */
#include "CWebPageSite.h"

#include <gst/gst.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "CCairoDC.h"
#include "CDXVideo.h"
#include "CMemoryDC.h"
#include "CWebMovie.h"
#include "Dib.h"

namespace {

// The box's picture, drawn into the area.
gboolean DrawBox(GtkWidget* widget, cairo_t* cr, gpointer data)
{
    auto* box = static_cast<CTextBoxWindow*>(data);
    // The box paints into a 32-bit DIB section the size of the area, which cairo reads as RGB24
    // with a stride of width × 4 (100 px wide gives 400 bytes a row). The negative height makes
    // the rows top-down, as cairo expects. A zero size, a failed DC or a failed section paints
    // nothing but still reports the event handled.
    const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
    if (width <= 0 || height <= 0) return TRUE;
    CMemoryDC memory;
    if (!memory.CreateCompatibleDC(nullptr)) return TRUE;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(&memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) return TRUE;
    HBITMAP before = memory.SelectBitmap(section);
    box->OnPaint(&memory);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(bits), CAIRO_FORMAT_RGB24,
                                                                   width, height, width * 4);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    // The surface points at the section's bits, so it is destroyed before the bitmap is selected
    // out and deleted.
    cairo_surface_destroy(surface);
    memory.SelectBitmap(before);
    DeleteObject(section);
    return TRUE;
}

// Keys and clicks of an editable box.
gboolean KeyPress(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto* box = static_cast<CTextBoxWindow*>(data);
    struct Key {
        guint keyval;
        UINT vk;
    };
    static const Key keys[] = {{GDK_KEY_Left, CxUnicodeEdit::VK_LEFT},   {GDK_KEY_Right, CxUnicodeEdit::VK_RIGHT},
                               {GDK_KEY_Up, CxUnicodeEdit::VK_UP},       {GDK_KEY_Down, CxUnicodeEdit::VK_DOWN},
                               {GDK_KEY_Home, CxUnicodeEdit::VK_HOME},   {GDK_KEY_End, CxUnicodeEdit::VK_END},
                               {GDK_KEY_Delete, CxUnicodeEdit::VK_DELETE}};
    // Navigation keys are sent as a key-down followed by a key-up, while Backspace and Enter go as
    // characters.
    for (const Key& k : keys)
        if (event->keyval == k.keyval) {
            box->OnKeyDown(k.vk);
            box->OnKeyUp(k.vk);
            return TRUE;
        }
    if (event->keyval == GDK_KEY_BackSpace) {
        box->OnChar(CxUnicodeEdit::VK_BACK);
        return TRUE;
    }
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
        box->OnChar(CxUnicodeEdit::VK_RETURN);
        return TRUE;
    }
    const guint32 c = gdk_keyval_to_unicode(event->keyval);
    // Any other key goes as a character only if it is printable, lies below 0x10000 and Ctrl is
    // not held; otherwise FALSE lets GTK handle it.
    if (c >= 0x20 && c < 0x10000 && !(event->state & GDK_CONTROL_MASK)) {
        box->OnChar(c);
        return TRUE;
    }
    return FALSE;
}

gboolean ButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    auto* box = static_cast<CTextBoxWindow*>(data);
    // A read-only box takes no focus or click. Otherwise the click is sent as a press and a
    // release at the same point.
    if (box->IsReadOnly()) return FALSE;
    gtk_widget_grab_focus(widget);
    box->OnLButtonDown(POINT{static_cast<LONG>(event->x), static_cast<LONG>(event->y)});
    box->OnLButtonUp(POINT{static_cast<LONG>(event->x), static_cast<LONG>(event->y)});
    return TRUE;
}

}  // namespace

CWebPageSite::CWebPageSite(std::string pageFolder)
    : m_folder(pageFolder.empty() ? GetPageFolder() : std::move(pageFolder)),
      m_alive(std::make_shared<CWebPageSite*>(this))
{
    m_overlay = gtk_overlay_new();
    g_object_ref_sink(m_overlay);
    // Any thread posts; GTK's main loop dispatches the queue later, unless
    // the site is gone by then.
    GetQueue().SetWakeHandler([alive = m_alive] { g_idle_add(Dispatch, new std::shared_ptr<CWebPageSite*>(alive)); });
}

CWebPageSite::~CWebPageSite()
{
    *m_alive = nullptr;
    // The pointer was cleared just above, so idle callbacks still queued find null and skip the
    // queue; the wake handler is then removed so no new ones are posted.
    GetQueue().SetWakeHandler({});
    for (auto& [box, widget] : m_boxes) gtk_widget_destroy(widget);
    m_boxes.clear();
    while (!m_videos.empty()) DropVideo(*m_videos.begin()->first);
    g_signal_handlers_disconnect_by_data(m_overlay, this);
    // The overlay was sunk in the constructor: destroy detaches it, and unref releases the site's
    // reference.
    gtk_widget_destroy(m_overlay);
    g_object_unref(m_overlay);
}

std::string CWebPageSite::GetPageFolder()
{
    // A non-empty environment variable wins; next comes the build-time folder, and otherwise the
    // result is empty.
    if (const char* folder = std::getenv("VELMORA_PAGE_DIR"); folder && *folder) return folder;
#ifdef PRXOCX_PAGE_DIR
    return PRXOCX_PAGE_DIR;
#else
    return {};
#endif
}

gboolean CWebPageSite::Dispatch(gpointer data)
{
    auto* alive = static_cast<std::shared_ptr<CWebPageSite*>*>(data);
    if (CWebPageSite* site = **alive) site->GetQueue().DispatchPending();
    delete alive;
    return G_SOURCE_REMOVE;
}

std::unique_ptr<IFlashMovie> CWebPageSite::CreateMovie()
{
    // The caller owns the movie, and the site keeps a raw pointer that ConfineFile uses to reach
    // the movie's page files.
    auto movie = std::make_unique<CWebMovie>(m_folder, m_roots);
    m_movie = movie.get();
    gtk_container_add(GTK_CONTAINER(m_overlay), movie->GetWidget());
    gtk_widget_show(movie->GetWidget());
    return movie;
}

std::string CWebPageSite::ConfineFile(const std::string& path, std::string* reason)
{
    if (!m_movie) {
        if (reason) *reason = "no movie, so no course folder";
        return {};
    }
    return m_movie->GetPageFiles().ResolveFile(path, reason);
}

GtkWidget* CWebPageSite::GetBoxWidget(const CTextBoxWindow& box) const
{
    auto it = m_boxes.find(&box);
    return it == m_boxes.end() ? nullptr : it->second;
}

void CWebPageSite::OnBoxChanged(CTextBoxWindow& box, CTextBoxWindow::CHANGE change)
{
    // The area is created on the box's first change and reused after that.
    GtkWidget* area = GetBoxWidget(box);
    if (!area) {
        area = gtk_drawing_area_new();
        gtk_widget_set_halign(area, GTK_ALIGN_START);
        gtk_widget_set_valign(area, GTK_ALIGN_START);
        gtk_widget_set_can_focus(area, !box.IsReadOnly());
        gtk_widget_add_events(area, GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK);
        g_signal_connect(area, "draw", G_CALLBACK(DrawBox), &box);
        g_signal_connect(area, "key-press-event", G_CALLBACK(KeyPress), &box);
        g_signal_connect(area, "button-press-event", G_CALLBACK(ButtonPress), &box);
        gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), area);
        m_boxes[&box] = area;
    }
    const RECT& r = box.GetWindowRect();
    // Negative positions clamp to 0 and sizes to 1..32767, e.g. (-5,10)-(95,60) gives margins 0
    // and 10 and a size of 100×50.
    gtk_widget_set_margin_start(area, std::max<LONG>(0, r.left));
    gtk_widget_set_margin_top(area, std::max<LONG>(0, r.top));
    gtk_widget_set_size_request(area, std::clamp<LONG>(r.right - r.left, 1, 32767), std::clamp<LONG>(r.bottom - r.top, 1, 32767));
    gtk_widget_set_visible(area, box.IsWindowVisible());
    // Focus is taken only on a FOCUS change while the box has focus.
    if (change == CTextBoxWindow::FOCUS && box.HasFocus()) gtk_widget_grab_focus(area);
    gtk_widget_queue_draw(area);
}

void CWebPageSite::OnBoxDestroyed(CTextBoxWindow& box)
{
    auto it = m_boxes.find(&box);
    if (it == m_boxes.end()) return;
    gtk_widget_destroy(it->second);
    m_boxes.erase(it);
}

namespace {

// A click or a key release on the full-screen video leaves full screen.
gboolean VideoRelease(GtkWidget*, GdkEvent* event, gpointer data)
{
    auto* video = static_cast<CDXVideo*>(data);
    if (event->type == GDK_BUTTON_RELEASE) video->OnLButtonUp();
    if (event->type == GDK_KEY_RELEASE) video->OnKeyUp();
    return FALSE;
}

}  // namespace

GtkWidget* CWebPageSite::GetVideoWidget(const CDXVideo& video) const
{
    auto it = m_videos.find(&video);
    return it == m_videos.end() ? nullptr : it->second.box;
}

void CWebPageSite::DropVideo(const CDXVideo& video)
{
    auto it = m_videos.find(&video);
    if (it == m_videos.end()) return;
    // The box was sunk in CreateVideoSink, so it is destroyed and then unreferenced; a full-screen
    // window is destroyed too.
    gtk_widget_destroy(it->second.box);
    g_object_unref(it->second.box);
    if (it->second.window) gtk_widget_destroy(it->second.window);
    m_videos.erase(it);
}

// The video gets its rectangle exactly: its natural size is the picture's.
gboolean CWebPageSite::PlaceVideo(GtkWidget*, GtkWidget* child, GdkRectangle* allocation, gpointer self)
{
    auto* site = static_cast<CWebPageSite*>(self);
    // The overlay asks this for each overlay child. Video boxes get their stored rectangle with
    // the same clamps as text boxes, and FALSE leaves other children to their alignment and
    // margins.
    for (const auto& [video, view] : site->m_videos)
        if (view.box == child) {
            allocation->x = std::max<LONG>(0, view.rect.left);
            allocation->y = std::max<LONG>(0, view.rect.top);
            allocation->width = std::clamp<LONG>(view.rect.right - view.rect.left, 1, 32767);
            allocation->height = std::clamp<LONG>(view.rect.bottom - view.rect.top, 1, 32767);
            return TRUE;
        }
    return FALSE;
}

GstElement* CWebPageSite::CreateVideoSink(CDXVideo& video)
{
    // A sink made earlier for the same video is dropped first.
    DropVideo(video);
    // The placement handler is connected once per site.
    if (!m_placing) {
        g_signal_connect(m_overlay, "get-child-position", G_CALLBACK(PlaceVideo), this);
        m_placing = true;
    }
    GstElement* sink = gst_element_factory_make("gtksink", nullptr);
    if (!sink) {
        g_message("video: no gtksink (gstreamer1.0-gtk3): the video plays unseen");
        return nullptr;
    }
    GtkWidget* widget = nullptr;
    // The sink returns the widget with a reference, which is released once the box holds it.
    g_object_get(sink, "widget", &widget, nullptr);
    GtkWidget* box = gtk_event_box_new();
    g_object_ref_sink(box);
    gtk_widget_set_halign(box, GTK_ALIGN_START);
    gtk_widget_set_valign(box, GTK_ALIGN_START);
    gtk_widget_set_can_focus(box, TRUE);
    gtk_widget_add_events(box, GDK_BUTTON_RELEASE_MASK | GDK_KEY_RELEASE_MASK);
    g_signal_connect(box, "button-release-event", G_CALLBACK(VideoRelease), &video);
    g_signal_connect(box, "key-release-event", G_CALLBACK(VideoRelease), &video);
    if (widget) {
        gtk_container_add(GTK_CONTAINER(box), widget);
        gtk_widget_show(widget);
        g_object_unref(widget);
    }
    gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), box);
    // The file is kept for GetVideoFile.
    m_videos[&video] = VideoView{box, nullptr, video.GetFile()};
    return sink;
}

void CWebPageSite::OnVideoChanged(CDXVideo& video)
{
    auto it = m_videos.find(&video);
    if (it == m_videos.end()) return;
    VideoView& view = it->second;
    // Full screen counts only while the video is shown.
    const bool full = video.IsFullScreen() && video.IsShown();
    if (full && !view.window) {
        view.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        // The site's own reference keeps the box alive while it moves between containers.
        gtk_container_remove(GTK_CONTAINER(m_overlay), view.box);
        gtk_container_add(GTK_CONTAINER(view.window), view.box);
        gtk_widget_set_halign(view.box, GTK_ALIGN_FILL);
        gtk_widget_set_valign(view.box, GTK_ALIGN_FILL);
        gtk_window_fullscreen(GTK_WINDOW(view.window));
        gtk_widget_show_all(view.window);
        gtk_widget_grab_focus(view.box);
        return;
    }
    if (!full && view.window) {
        gtk_container_remove(GTK_CONTAINER(view.window), view.box);
        gtk_widget_destroy(view.window);
        view.window = nullptr;
        // Back in the overlay, start alignment is restored so PlaceVideo positions it again.
        gtk_widget_set_halign(view.box, GTK_ALIGN_START);
        gtk_widget_set_valign(view.box, GTK_ALIGN_START);
        gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), view.box);
    }
    // In full screen the page rectangle does not apply.
    if (view.window) return;
    const RECT r = video.GetPageRect();
    view.rect = r;
    // Queuing a resize makes the overlay call PlaceVideo again with the new rectangle.
    gtk_widget_queue_resize(view.box);
    // An empty rectangle hides the box. A shown box is moved to the last overlay position (-1),
    // which draws it above the others.
    const bool shown = video.IsShown() && r.right > r.left && r.bottom > r.top;
    gtk_widget_set_visible(view.box, shown);
    if (shown) gtk_overlay_reorder_overlay(GTK_OVERLAY(m_overlay), view.box, -1);
    gtk_widget_queue_draw(view.box);
}

bool CWebPageSite::GetVideoPlacement(RECT* rect) const
{
    // Returns the first entry, in the map's order, that is on the page and visible; full-screen
    // videos are skipped.
    for (const auto& [video, view] : m_videos) {
        if (view.window || !gtk_widget_get_visible(view.box)) continue;
        if (rect) *rect = view.rect;
        return true;
    }
    return false;
}

CString CWebPageSite::GetVideoFile() const
{
    for (const auto& [video, view] : m_videos)
        if (!view.window && gtk_widget_get_visible(view.box)) return view.file;
    return CString();
}

void CWebPageSite::OnVideoDestroyed(CDXVideo& video)
{
    DropVideo(video);
}

std::unique_ptr<CDC> CWebPageSite::CapturePage(int width, int height)
{
    auto image = std::make_unique<CCairoDC>(width, height);
    cairo_surface_t* surface = image->GetSurface();
    cairo_t* cr = cairo_create(surface);
    // Draws the overlay and its children into the image's surface; marking it dirty tells cairo
    // the surface's memory has changed.
    gtk_widget_draw(m_overlay, cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(surface);
    return image;
}
