#include "CWebPageSite.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "CMemoryDC.h"
#include "CWebMovie.h"
#include "Dib.h"

namespace {

// The box's picture, drawn into the area.
gboolean DrawBox(GtkWidget* widget, cairo_t* cr, gpointer data)
{
    auto* box = static_cast<CTextBoxWindow*>(data);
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
    if (c >= 0x20 && c < 0x10000 && !(event->state & GDK_CONTROL_MASK)) {
        box->OnChar(c);
        return TRUE;
    }
    return FALSE;
}

gboolean ButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    auto* box = static_cast<CTextBoxWindow*>(data);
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
    GetQueue().SetWakeHandler({});
    for (auto& [box, widget] : m_boxes) gtk_widget_destroy(widget);
    m_boxes.clear();
    gtk_widget_destroy(m_overlay);
    g_object_unref(m_overlay);
}

std::string CWebPageSite::GetPageFolder()
{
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
    auto movie = std::make_unique<CWebMovie>(m_folder);
    m_movie = movie.get();
    gtk_container_add(GTK_CONTAINER(m_overlay), movie->GetWidget());
    gtk_widget_show(movie->GetWidget());
    return movie;
}

GtkWidget* CWebPageSite::GetBoxWidget(const CTextBoxWindow& box) const
{
    auto it = m_boxes.find(&box);
    return it == m_boxes.end() ? nullptr : it->second;
}

void CWebPageSite::OnBoxChanged(CTextBoxWindow& box, CTextBoxWindow::CHANGE change)
{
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
    gtk_widget_set_margin_start(area, std::max<LONG>(0, r.left));
    gtk_widget_set_margin_top(area, std::max<LONG>(0, r.top));
    gtk_widget_set_size_request(area, std::clamp<LONG>(r.right - r.left, 1, 32767), std::clamp<LONG>(r.bottom - r.top, 1, 32767));
    gtk_widget_set_visible(area, box.IsWindowVisible());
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
