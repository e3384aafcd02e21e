/*
 * Builds a GTK 3 horizontal box that holds a drawing area and a vertical scroll bar, and forwards
 * the area's signals to a CxUnicodeEdit. Each handler turns its event into work passed to
 * Dispatch. Dispatch runs the work one item at a time from a global queue. After each item it
 * restarts the caret blink and calls Sync, which pushes the edit's scroll range, redraw and caret
 * position back to GTK. A global list of live Impls lets queued work skip a widget that has been
 * destroyed. The destructor leaves that list and drops its queued work before tearing down the GTK
 * objects.
 */
#include "CUnicodeEditWidget.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CCairoDC.h"
#include "CodePage.h"

// Per-widget state shared by every signal handler, which each receive it as their user data.
struct CUnicodeEditWidget::Impl {
    CxUnicodeEdit& edit;
    GtkWidget* box = nullptr;
    GtkWidget* area = nullptr;
    GtkWidget* scrollBar = nullptr;
    GtkAdjustment* adjustment = nullptr;
    GtkIMContext* im = nullptr;
    // True while Sync configures the adjustment, so OnScrollValue ignores the value-changed this
    // causes instead of feeding it back as a thumb drag.
    bool syncing = false;
    // These record whether a key-down for Shift or Control was last sent to the edit, so each
    // modifier change is reported once.
    bool sentShift = false;
    bool sentControl = false;
    // The last allocated size, starting at -1 so the first size-allocate always reaches OnSize.
    int width = -1;
    int height = -1;
    // Counts the calls to OnDraw.
    int paints = 0;
    // The fraction of a line left over from smooth scrolling, carried into the next event.
    double scrollDelta = 0;
    // The caret's blink phase; the caret is drawn only while this is true.
    bool blinkOn = true;
    guint blinkTimer = 0;
    guint showBarIdle = 0;  // the scroll bar shown or hidden after the size being given

    explicit Impl(CxUnicodeEdit& e) : edit(e) {}
    void Sync();
    void RestartBlink();
    void StopBlink();
};

namespace {

using Impl = CUnicodeEditWidget::Impl;

// Events reach the boxes one at a time: an event that arrives while a box
// is busy (a paste waits for another program in a nested loop of GTK's)
// waits in this queue. GTK's thread only.
struct Pending {
    Impl* target;
    std::function<void()> work;
};
// Work waiting to run, in arrival order, across all widgets.
std::deque<Pending> g_pending;
// Impls not yet destroyed; queued work and Dispatch check it before touching an Impl.
std::vector<Impl*> g_live;
// Set while Dispatch drains the queue, so a nested Dispatch only appends.
bool g_running = false;

bool IsLive(Impl* impl) { return std::find(g_live.begin(), g_live.end(), impl) != g_live.end(); }

// Appends the work and, unless a drain is already running, runs items in order until the queue is
// empty, including any that the work itself queues. After each item whose target is still live,
// the blink restarts and Sync runs. The IsLive check covers work that destroyed its own widget.
void Dispatch(Impl* impl, std::function<void()> work)
{
    g_pending.push_back({impl, std::move(work)});
    if (g_running) return;
    g_running = true;
    while (!g_pending.empty()) {
        // The item is moved out and popped before it runs, so work that queues or erases entries
        // cannot disturb the item in hand.
        Pending next = std::move(g_pending.front());
        g_pending.pop_front();
        next.work();
        if (IsLive(next.target)) {
            next.target->RestartBlink();
            next.target->Sync();
        }
    }
    g_running = false;
}

using EventPtr = std::shared_ptr<GdkEvent>;

// GTK's event is valid only during the signal. The shared copy keeps it alive inside queued
// lambdas, and gdk_event_free releases it when the last copy goes.
EventPtr Copy(const GdkEvent* event) { return EventPtr(gdk_event_copy(event), gdk_event_free); }

// The virtual key of a key, 0 for a key the box does not know.
UINT VirtualKey(const GdkEventKey* event)
{
    guint keyval = event->keyval;
    switch (keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return CxUnicodeEdit::VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return CxUnicodeEdit::VK_CONTROL;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return CxUnicodeEdit::VK_LEFT;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return CxUnicodeEdit::VK_RIGHT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return CxUnicodeEdit::VK_UP;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return CxUnicodeEdit::VK_DOWN;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return CxUnicodeEdit::VK_HOME;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return CxUnicodeEdit::VK_END;
    case GDK_KEY_BackSpace: return CxUnicodeEdit::VK_BACK;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return CxUnicodeEdit::VK_DELETE;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return CxUnicodeEdit::VK_INSERT;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return CxUnicodeEdit::VK_RETURN;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab: return CxUnicodeEdit::VK_TAB;
    default: break;
    }
    // Letters and digits by their place on the first layout, so that Ctrl+C
    // copies under a Cyrillic layout too.
    guint first = 0;
    // The hardware key is translated with no modifiers in group 0. If translation fails, the
    // event's own keyval stays.
    if (gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gdk_window_get_display(event->window)),
                                            event->hardware_keycode, GdkModifierType(0), 0, &first, nullptr,
                                            nullptr, nullptr))
        keyval = first;
    // Upper-casing maps both 'c' and 'C' to the virtual key 'C', matching the A..Z and 0..9 codes.
    keyval = gdk_keyval_to_upper(keyval);
    if ((keyval >= 'A' && keyval <= 'Z') || (keyval >= '0' && keyval <= '9')) return UINT(keyval);
    return 0;
}

// Keys left to the window around the box: Escape, the function keys and Alt.
bool LeftToWindow(const GdkEventKey* event)
{
    return (event->state & GDK_MOD1_MASK) || event->keyval == GDK_KEY_Escape ||
           (event->keyval >= GDK_KEY_F1 && event->keyval <= GDK_KEY_F35);
}

// Brings the edit's view of Shift and Control into line with the event's modifier state. A
// key-down or key-up is sent only where the state differs from what was last sent, even when no
// event for the modifier key itself reached this widget.
void SyncModifiers(Impl* impl, guint state)
{
    const bool shift = (state & GDK_SHIFT_MASK) != 0, control = (state & GDK_CONTROL_MASK) != 0;
    if (shift != impl->sentShift) {
        shift ? impl->edit.OnKeyDown(CxUnicodeEdit::VK_SHIFT) : impl->edit.OnKeyUp(CxUnicodeEdit::VK_SHIFT);
        impl->sentShift = shift;
    }
    if (control != impl->sentControl) {
        control ? impl->edit.OnKeyDown(CxUnicodeEdit::VK_CONTROL) : impl->edit.OnKeyUp(CxUnicodeEdit::VK_CONTROL);
        impl->sentControl = control;
    }
}

void KeyPressed(Impl* impl, GdkEventKey* event)
{
    const UINT key = VirtualKey(event);
    // Modifier keys update the edit directly and never reach the input method. An auto-repeat of a
    // held modifier sends no second key-down.
    if (key == CxUnicodeEdit::VK_SHIFT || key == CxUnicodeEdit::VK_CONTROL) {
        bool& sent = key == CxUnicodeEdit::VK_SHIFT ? impl->sentShift : impl->sentControl;
        if (!sent) impl->edit.OnKeyDown(key);
        sent = true;
        return;
    }
    // Modifiers are synced before the input method sees the key, so any text it commits meets the
    // current Shift and Control state.
    SyncModifiers(impl, event->state);
    // A key that the input method consumes goes no further; its text arrives through OnCommit.
    if (gtk_im_context_filter_keypress(impl->im, event)) return;
    if (key) impl->edit.OnKeyDown(key);
    // With Control held, only the key-down goes out, so Ctrl+Enter or Ctrl+Tab inserts nothing.
    // Otherwise Enter and Tab, which reach this point because the input method did not take them,
    // are sent as characters 13 and 9.
    if (event->state & GDK_CONTROL_MASK) return;
    if (key == CxUnicodeEdit::VK_RETURN) impl->edit.OnChar(13);
    if (key == CxUnicodeEdit::VK_TAB) impl->edit.OnChar(9);
}

void KeyReleased(Impl* impl, GdkEventKey* event)
{
    const UINT key = VirtualKey(event);
    if (key == CxUnicodeEdit::VK_SHIFT || key == CxUnicodeEdit::VK_CONTROL) {
        bool& sent = key == CxUnicodeEdit::VK_SHIFT ? impl->sentShift : impl->sentControl;
        if (sent) impl->edit.OnKeyUp(key);
        sent = false;
        return;
    }
    // Releases of other keys go only to the input method; the edit gets no key-up for them.
    gtk_im_context_filter_keypress(impl->im, event);
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, Impl* impl)
{
    // Returning FALSE lets GTK pass the key to the enclosing window. Returning TRUE keeps it here
    // even though its work may run later.
    if (LeftToWindow(event)) return FALSE;
    EventPtr copy = Copy(reinterpret_cast<GdkEvent*>(event));
    Dispatch(impl, [impl, copy] { KeyPressed(impl, &copy->key); });
    return TRUE;
}

gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, Impl* impl)
{
    if (LeftToWindow(event)) return FALSE;
    EventPtr copy = Copy(reinterpret_cast<GdkEvent*>(event));
    Dispatch(impl, [impl, copy] { KeyReleased(impl, &copy->key); });
    return TRUE;
}

void OnCommit(GtkIMContext*, const gchar* text, Impl* impl)
{
    // The input is capped at 2^20 bytes of UTF-8 and converted in two passes: the first finds the
    // UTF-16 length and the second fills the string. Empty or unconvertible text sends nothing.
    const int bytes = static_cast<int>(std::min<size_t>(std::strlen(text), 1 << 20));
    const int units = bytes ? MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0) : 0;
    if (units <= 0) return;
    std::u16string wide(size_t(units), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, bytes, wide.data(), units);
    // The lambda holds its own copy of the text, because GTK's string is gone by the time queued
    // work runs.
    Dispatch(impl, [impl, wide] { impl->edit.OnUnicodeText(wide.data(), static_cast<int>(wide.size())); });
}

// Coordinates are floored rather than truncated, so -0.5 maps to -1, not 0.
POINT At(double x, double y) { return POINT{LONG(std::floor(x)), LONG(std::floor(y))}; }

gboolean OnButtonPress(GtkWidget* area, GdkEventButton* event, Impl* impl)
{
    // Only the primary button is handled; other buttons return FALSE and propagate.
    if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
    const POINT point = At(event->x, event->y);
    if (event->type == GDK_BUTTON_PRESS) {
        // Focus is taken at once, before the queued press runs. GTK sends a double click as
        // GDK_2BUTTON_PRESS after its single presses, so OnLButtonDblClk follows an OnLButtonDown.
        gtk_widget_grab_focus(area);
        Dispatch(impl, [impl, point] { impl->edit.OnLButtonDown(point); });
    } else if (event->type == GDK_2BUTTON_PRESS) {
        Dispatch(impl, [impl, point] { impl->edit.OnLButtonDblClk(point); });
    }
    return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, Impl* impl)
{
    if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
    const POINT point = At(event->x, event->y);
    Dispatch(impl, [impl, point] { impl->edit.OnLButtonUp(point); });
    return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, Impl* impl)
{
    const POINT point = At(event->x, event->y);
    Dispatch(impl, [impl, point] { impl->edit.OnMouseMove(point); });
    return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, Impl* impl)
{
    int lines = 0;
    if (event->direction == GDK_SCROLL_UP) lines = -1;
    if (event->direction == GDK_SCROLL_DOWN) lines = 1;
    // Smooth deltas accumulate and only whole lines are sent, and the fraction is kept. For
    // example, deltas of 0.4, 0.4 and 0.4 send nothing, nothing, then one line, leaving 0.2. The
    // int cast truncates toward zero, so upward deltas work the same way.
    if (event->direction == GDK_SCROLL_SMOOTH) {
        impl->scrollDelta += event->delta_y;
        lines = static_cast<int>(impl->scrollDelta);
        impl->scrollDelta -= lines;
    }
    // A smooth event of less than a line is still consumed, while left and right scrolls return
    // FALSE.
    if (lines == 0) return event->direction == GDK_SCROLL_SMOOTH;
    Dispatch(impl, [impl, lines] {
        for (int i = 0; i < std::abs(lines); ++i)
            impl->edit.OnVScroll(lines < 0 ? CxUnicodeEdit::SB_LINEUP : CxUnicodeEdit::SB_LINEDOWN, 0);
    });
    return TRUE;
}

gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, Impl* impl)
{
    gtk_im_context_focus_in(impl->im);
    Dispatch(impl, [impl] {
        // OnSetFocus is skipped when the edit already has the focus. OnKillFocus below is sent
        // without that check.
        if (!impl->edit.HasFocus()) impl->edit.OnSetFocus();
    });
    return FALSE;
}

gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, Impl* impl)
{
    gtk_im_context_focus_out(impl->im);
    Dispatch(impl, [impl] {
        impl->edit.OnKillFocus();
        // The modifier records are cleared, and the next key event's state resends any modifier
        // still held through SyncModifiers.
        impl->sentShift = impl->sentControl = false;
    });
    // The blink timer stops here, outside the queue, because the queued kill may wait behind other
    // work.
    impl->StopBlink();
    return FALSE;
}

void OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, Impl* impl)
{
    const int width = allocation->width, height = allocation->height;
    // Allocations of an unchanged size are dropped, so OnSize runs only on real changes.
    if (width == impl->width && height == impl->height) return;
    impl->width = width;
    impl->height = height;
    Dispatch(impl, [impl, width, height] { impl->edit.OnSize(width, height); });
}

gboolean OnDraw(GtkWidget* area, cairo_t* cr, Impl* impl)
{
    ++impl->paints;
    // Only a Cairo image DC can be drawn. Any other DC, or none, leaves a plain white area.
    auto* image = dynamic_cast<CCairoDC*>(impl->edit.GetMemoryDC());
    cairo_surface_t* surface = image ? image->GetSurface() : nullptr;
    if (surface) {
        // Past the picture (a size not yet taken) the window colour.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_surface(cr, surface, 0, 0);
        // The picture is clipped to its own size, and the white paint beneath covers any area
        // beyond it.
        cairo_rectangle(cr, 0, 0, image->GetWidth(), image->GetHeight());
        cairo_fill(cr);
    } else {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    const CEditCaret& caret = impl->edit.GetCaret();
    // The caret is drawn only when the edit and the GTK area both have focus, the caret exists and
    // shows, and the blink is in its on phase.
    if (impl->edit.HasFocus() && gtk_widget_has_focus(area) && caret.IsCreated() && caret.IsVisible() &&
        impl->blinkOn) {
        // The caret inverts what is under it.
        const POINT pos = caret.GetPos();
        // DIFFERENCE with white inverts each pixel: a white background turns black and black text
        // turns white.
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, pos.x, pos.y, CEditCaret::WIDTH, caret.GetHeight());
        cairo_fill(cr);
    }
    return TRUE;
}

void OnScrollValue(GtkAdjustment* adjustment, Impl* impl)
{
    // Changes made by Sync are ignored. Only the user's moves reach the edit, as a thumb position
    // rounded to the nearest line.
    if (impl->syncing) return;
    const int position = static_cast<int>(std::lround(gtk_adjustment_get_value(adjustment)));
    Dispatch(impl, [impl, position] { impl->edit.OnVScroll(CxUnicodeEdit::SB_THUMBTRACK, position); });
}

// The input method needs the area's GdkWindow, which exists only between realize and unrealize.
void OnRealize(GtkWidget* area, Impl* impl) { gtk_im_context_set_client_window(impl->im, gtk_widget_get_window(area)); }

void OnUnrealize(GtkWidget*, Impl* impl) { gtk_im_context_set_client_window(impl->im, nullptr); }

}  // namespace

// Pushes the edit's state out to GTK after each dispatched event or invalidation: the scroll
// range, the scroll bar's visibility, a redraw, and the caret rectangle for the input method.
void CUnicodeEditWidget::Impl::Sync()
{
    // The scroll bar: a range min..max with a page as the box keeps it.
    const CxUnicodeEdit::ScrollBar& bar = edit.GetScrollBar();
    // The page is at least 1. The box's max is inclusive and GTK's upper is exclusive, so upper is
    // max+1 and the value can reach max+1-page. For example, min 0, max 9 and page 4 give upper 10
    // and a top value of 6; max 2 with page 4 gives upper 4.
    const double page = std::max(1, bar.page);
    syncing = true;
    gtk_adjustment_configure(adjustment, bar.pos, bar.min, std::max<double>(bar.max + 1, bar.min + page), 1, page, page);
    syncing = false;
    // A visibility change is deferred to an idle callback, with at most one pending, so it is not
    // made in the middle of the size handling that may have led here. The idle callback reads the
    // latest state when it runs.
    if (gtk_widget_get_visible(scrollBar) != bar.visible && !showBarIdle)
        showBarIdle = g_idle_add(
            [](gpointer data) -> gboolean {
                auto* self = static_cast<Impl*>(data);
                self->showBarIdle = 0;
                gtk_widget_set_visible(self->scrollBar, self->edit.GetScrollBar().visible);
                return G_SOURCE_REMOVE;
            },
            this);
    gtk_widget_queue_draw(area);
    const CEditCaret& caret = edit.GetCaret();
    const POINT pos = caret.GetPos();
    GdkRectangle where{int(pos.x), int(pos.y), CEditCaret::WIDTH, int(caret.GetHeight())};
    // Tells the input method where the caret is, in area coordinates.
    gtk_im_context_set_cursor_location(im, &where);
}

void CUnicodeEditWidget::Impl::StopBlink()
{
    // Resets to the on phase so the caret shows at once when blinking resumes.
    if (blinkTimer) g_source_remove(blinkTimer);
    blinkTimer = 0;
    blinkOn = true;
}

// The caret shows after every event and blinks as the desktop's settings say.
void CUnicodeEditWidget::Impl::RestartBlink()
{
    StopBlink();
    gboolean blink = TRUE;
    gint time = 1200;
    // Reads the desktop's blink switch and full cycle time; 1200 ms is the starting value passed
    // in.
    g_object_get(gtk_widget_get_settings(area), "gtk-cursor-blink", &blink, "gtk-cursor-blink-time", &time, nullptr);
    if (!blink || time <= 0 || !edit.HasFocus()) return;
    // Each phase lasts half the cycle, with a minimum of 50 ms. For example, 1200 ms toggles the
    // caret every 600 ms.
    blinkTimer = g_timeout_add(guint(std::max(time / 2, 50)),
                               [](gpointer data) -> gboolean {
                                   auto* self = static_cast<Impl*>(data);
                                   self->blinkOn = !self->blinkOn;
                                   gtk_widget_queue_draw(self->area);
                                   // The timer repeats until StopBlink removes it.
                                   return G_SOURCE_CONTINUE;
                               },
                               this);
}

CUnicodeEditWidget::CUnicodeEditWidget(CxUnicodeEdit& edit) : m_Edit(edit), m_pImpl(std::make_unique<Impl>(edit))
{
    Impl* impl = m_pImpl.get();
    // The Impl is registered as live before any signal can fire.
    g_live.push_back(impl);
    impl->box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    // The box's floating reference is sunk, so the widget holds its own reference alongside any
    // container's; the destructor drops it.
    g_object_ref_sink(impl->box);
    impl->area = gtk_drawing_area_new();
    gtk_widget_set_hexpand(impl->area, TRUE);
    gtk_widget_set_vexpand(impl->area, TRUE);
    gtk_widget_set_can_focus(impl->area, TRUE);
    gtk_widget_add_events(impl->area, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_BUTTON_PRESS_MASK |
                                          GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_FOCUS_CHANGE_MASK |
                                          GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    impl->adjustment = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 1, 1, 1, 1));
    impl->scrollBar = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, impl->adjustment);
    // no_show_all stops a container's show-all from revealing the bar, so only Sync's idle
    // callback shows or hides it.
    gtk_widget_set_no_show_all(impl->scrollBar, TRUE);
    gtk_box_pack_start(GTK_BOX(impl->box), impl->area, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(impl->box), impl->scrollBar, FALSE, FALSE, 0);
    gtk_widget_show(impl->area);
    gtk_widget_show(impl->box);
    // A multicontext follows the input method chosen on the desktop.
    impl->im = gtk_im_multicontext_new();

    g_signal_connect(impl->area, "key-press-event", G_CALLBACK(OnKeyPress), impl);
    g_signal_connect(impl->area, "key-release-event", G_CALLBACK(OnKeyRelease), impl);
    g_signal_connect(impl->area, "button-press-event", G_CALLBACK(OnButtonPress), impl);
    g_signal_connect(impl->area, "button-release-event", G_CALLBACK(OnButtonRelease), impl);
    g_signal_connect(impl->area, "motion-notify-event", G_CALLBACK(OnMotion), impl);
    g_signal_connect(impl->area, "scroll-event", G_CALLBACK(OnScroll), impl);
    g_signal_connect(impl->area, "focus-in-event", G_CALLBACK(OnFocusIn), impl);
    g_signal_connect(impl->area, "focus-out-event", G_CALLBACK(OnFocusOut), impl);
    g_signal_connect(impl->area, "size-allocate", G_CALLBACK(OnSizeAllocate), impl);
    g_signal_connect(impl->area, "draw", G_CALLBACK(OnDraw), impl);
    g_signal_connect(impl->area, "realize", G_CALLBACK(OnRealize), impl);
    g_signal_connect(impl->area, "unrealize", G_CALLBACK(OnUnrealize), impl);
    g_signal_connect(impl->adjustment, "value-changed", G_CALLBACK(OnScrollValue), impl);
    g_signal_connect(impl->im, "commit", G_CALLBACK(OnCommit), impl);

    // Invalidations made by the edit itself, inside or outside Dispatch, resync the widget while
    // it is live.
    edit.SetInvalidateHandler([impl] {
        if (IsLive(impl)) impl->Sync();
    });
    // The first sync gives the adjustment and the bar their starting state.
    impl->Sync();
}

CUnicodeEditWidget::~CUnicodeEditWidget()
{
    Impl* impl = m_pImpl.get();
    // The handler is cleared first so the edit stops calling into this Impl.
    m_Edit.SetInvalidateHandler({});
    g_live.erase(std::remove(g_live.begin(), g_live.end(), impl), g_live.end());
    // Queued work for this widget is dropped. A drain already running finds the target not live.
    g_pending.erase(std::remove_if(g_pending.begin(), g_pending.end(), [impl](const Pending& p) { return p.target == impl; }),
                    g_pending.end());
    impl->StopBlink();
    if (impl->showBarIdle) g_source_remove(impl->showBarIdle);
    // Handlers are disconnected before destruction, so signals emitted while tearing down do not
    // reach the Impl. For that reason the client window is cleared by hand below, since
    // OnUnrealize no longer runs.
    g_signal_handlers_disconnect_by_data(impl->area, impl);
    g_signal_handlers_disconnect_by_data(impl->adjustment, impl);
    g_signal_handlers_disconnect_by_data(impl->im, impl);
    gtk_im_context_set_client_window(impl->im, nullptr);
    g_object_unref(impl->im);
    // Destroying the box removes it from its container, and the unref releases the reference sunk
    // in the constructor.
    gtk_widget_destroy(impl->box);
    g_object_unref(impl->box);
}

GtkWidget* CUnicodeEditWidget::GetWidget() const { return m_pImpl->box; }

GtkWidget* CUnicodeEditWidget::GetTextArea() const { return m_pImpl->area; }

GtkWidget* CUnicodeEditWidget::GetScrollBar() const { return m_pImpl->scrollBar; }

void CUnicodeEditWidget::SetSize(int width, int height)
{
    // Sizes below 1 are raised to 1.
    gtk_widget_set_size_request(m_pImpl->box, std::max(width, 1), std::max(height, 1));
}

int CUnicodeEditWidget::GetPaintCount() const { return m_pImpl->paints; }
